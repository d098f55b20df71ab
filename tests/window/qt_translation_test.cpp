// Qt's own texts in the window: Russian on a Russian desktop, Qt's English elsewhere.

#include "window/qt_translation.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <memory>

#include "support/window_fixture.h"

namespace orgvizor::testing {
namespace {

// The texts of the log view's context menu, without their shortcuts.
QStringList LogMenuTexts(const MainWindow& window) {
    const std::unique_ptr<QMenu> menu(
        Control<QPlainTextEdit>(window, "LogsMemo")->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
        }
    }
    return texts;
}

QString YesButtonText() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

// Qt's texts as the window shows them.
struct QtTexts {
    QString copy;  // of the text fields' context menus
    QStringList logMenu;
    QString yes;  // the message boxes' standard button
};

QtTexts TextsOfAWindow() {
    TestWindow w;
    return {QCoreApplication::translate("QWidgetTextControl", "&Copy"), LogMenuTexts(w.Make()),
            YesButtonText()};
}

TEST(QtTranslation, ARussianDesktopGetsQtsOwnTextsInRussian) {
    App();
    // Loaded as the program loads it: the test's process runs under ru_RU.UTF-8, as the users do.
    ASSERT_EQ(QLocale::system().language(), QLocale::Russian);
    std::unique_ptr<QTranslator> translator(InstallQtTranslation(App(), QLocale::system()));
    ASSERT_NE(translator, nullptr) << "qtbase_ru.qm (package qt6-translations-l10n) not found";
    const QtTexts texts = TextsOfAWindow();
    EXPECT_EQ(texts.copy, "&Копировать");
    EXPECT_TRUE(texts.logMenu.contains("&Копировать")) << texts.logMenu.join(", ").toStdString();
    EXPECT_TRUE(texts.logMenu.contains("Выделить всё")) << texts.logMenu.join(", ").toStdString();
    EXPECT_EQ(texts.yes, "&Да");
    // The translator is what makes them Russian: without it they are Qt's English again.
    translator.reset();
    const QtTexts english = TextsOfAWindow();
    EXPECT_EQ(english.copy, "&Copy");
    EXPECT_TRUE(english.logMenu.contains("Select All")) << english.logMenu.join(", ").toStdString();
    EXPECT_EQ(english.yes, "&Yes");
}

TEST(QtTranslation, OtherDesktopsKeepQtsEnglish) {
    App();
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Ukrainian, QLocale::Ukraine)}) {
        const std::unique_ptr<QTranslator> translator(InstallQtTranslation(App(), locale));
        EXPECT_EQ(translator, nullptr) << locale.name().toStdString();
        const QtTexts texts = TextsOfAWindow();
        EXPECT_EQ(texts.copy, "&Copy") << locale.name().toStdString();
        EXPECT_TRUE(texts.logMenu.contains("Select All")) << locale.name().toStdString();
        EXPECT_EQ(texts.yes, "&Yes") << locale.name().toStdString();
    }
}

}  // namespace
}  // namespace orgvizor::testing
