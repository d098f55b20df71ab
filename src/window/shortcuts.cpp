/*
 * Looks up five buttons by object name, writes their keys into their tooltips and creates one
 * shortcut per key sequence. Pressing a key clicks the button, so keyboard and mouse run the same
 * handlers. The buttons must already exist under these names when this runs, since each pointer
 * found is used at once.
 */
#include "window/shortcuts.h"

#include <QKeySequence>
#include <QList>
#include <QPushButton>
#include <QShortcut>
#include <QString>

#include "window/about_box.h"

namespace orgvizor {

void AddShortcuts(QWidget& window, const std::function<bool()>& runUnderway) {
    struct Keys {
        QPushButton* button;
        QString does;
        QString keysText;  // as the tooltip names them
        QList<QKeySequence> keys;
        bool onlyDuringRun;
    };
    auto button = [&window](const char* name) {
        return window.findChild<QPushButton*>(QLatin1String(name));
    };
    // Ctrl+Enter takes two sequences, because Qt tells the main Return key from the keypad's
    // Enter.
    const Keys table[] = {
        {button("StartButton"),
         QStringLiteral("Начать сбор"),
         QStringLiteral("F5, Ctrl+Enter"),
         {Qt::Key_F5, Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter},
         false},
        {button("PauseButton"),
         QStringLiteral("Приостановить или продолжить сбор"),
         QStringLiteral("F6, Pause"),
         {Qt::Key_F6, Qt::Key_Pause},
         true},
        {button("StopButton"),
         QStringLiteral("Остановить сбор"),
         QStringLiteral("Esc, Ctrl+."),
         {Qt::Key_Escape, Qt::CTRL | Qt::Key_Period},
         true},
        {button("AccountButton"),
         QStringLiteral("Логин и пароль учётной записи Sbis"),
         QStringLiteral("Ctrl+U"),
         {Qt::CTRL | Qt::Key_U},
         false},
        {button("AboutButton"), kAboutTitle, QStringLiteral("F1"), {Qt::Key_F1}, false},
    };
    for (const Keys& entry : table) {
        entry.button->setToolTip(entry.does + QStringLiteral(" (") + entry.keysText +
                                 QLatin1Char(')'));
        for (const QKeySequence& key : entry.keys) {
            // The window is the shortcut's parent and deletes it.
            auto* shortcut = new QShortcut(key, &window);
            // Everything is captured by value: the table is gone once this function returns, while
            // the shortcuts live on.
            QObject::connect(shortcut, &QShortcut::activated, &window,
                             [runUnderway, button = entry.button, only = entry.onlyDuringRun] {
                                 // Both conditions are tested at each press, so a shortcut needs
                                 // no updating when a run starts or ends.
                                 if (button->isEnabled() && (!only || runUnderway())) {
                                     button->click();
                                 }
                             });
        }
    }
    QObject::connect(new QShortcut(Qt::CTRL | Qt::Key_Q, &window), &QShortcut::activated, &window,
                     &QWidget::close);
}

}  // namespace orgvizor
