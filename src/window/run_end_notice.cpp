/*
 * Draws the user's eye to the window when asked, and keeps the choice of whether to do so. The
 * notice and the stored choice don't consult each other here: the caller asks for the choice
 * first.
 */
#include "window/run_end_notice.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "window/window_state_file.h"

namespace orgvizor {
namespace {

const QString kKey = QStringLiteral("notice/runEnd");
constexpr int kMessageMs = 10000;

}  // namespace

void NotifyOnDesktop(QWidget* window, const QString& title, const QString& text) {
    // Comes before the tray check, so a desktop without a tray still gets this much.
    QApplication::alert(window);
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()) {
        return;
    }
    const QString name = QStringLiteral("RunEndTrayIcon");
    // The window's child icon is looked up by name, so later notices reuse it and its clicks are
    // connected once.
    auto* tray = window->findChild<QSystemTrayIcon*>(name);
    if (tray == nullptr) {
        tray = new QSystemTrayIcon(window->windowIcon(), window);
        tray->setObjectName(name);
        // A click on the message or the icon brings the window back.
        auto comeBack = [window] {
            window->showNormal();
            window->raise();
            window->activateWindow();
        };
        QObject::connect(tray, &QSystemTrayIcon::messageClicked, window, comeBack);
        QObject::connect(tray, &QSystemTrayIcon::activated, window, comeBack);
    }
    tray->setToolTip(title);
    tray->show();
    tray->showMessage(title, text, QSystemTrayIcon::Information, kMessageMs);
    // Hidden 15 s after the call, 5 s past the message's requested time.
    QTimer::singleShot(kMessageMs + 5000, tray, &QSystemTrayIcon::hide);
}

bool RunEndNoticeWanted(const QString& settingsFile) {
    return settingsFile.isEmpty() || WindowStateFile(settingsFile).Value(kKey, true).toBool();
}

void KeepRunEndNoticeWanted(const QString& settingsFile, bool wanted) {
    if (!settingsFile.isEmpty()) {
        KeepWindowStateValue(settingsFile, kKey, wanted);
    }
}

}  // namespace orgvizor
