#include "support/window_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/russian_locale.h"
#include "support/test_files.h"

namespace orgvizor::testing {

QApplication& App() {
    static int argc = 1;
    static char name[] = "window_tests";
    static char* argv[] = {name, nullptr};
#ifndef Q_OS_WIN
    // The tests never need a display. Windows always has a desktop (under Wine without a display,
    // its null graphics driver), and its own platform is where the style and GDI's fonts are
    // those the users see.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#endif
    // The users' regional settings, whatever the suite runs under: the tests read dates, times
    // and the revenue's decimal comma as a Russian desktop writes them.
    UseRussianLocale();
    // Made once and never destroyed: the process ends with it.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void WriteDefaultLists(const WorkFolder& folder) {
    folder.Write("cities.txt",
                 Utf8Bom("(77) Москва=77\r\n      Зеленоград=77\r\n(78) Санкт-Петербург=78\r\n"));
    folder.Write("categories.txt", Utf8Bom("Безопасность, охрана=-80\r\nСтроительство=-41\r\n"));
    folder.Write("okved.txt",
                 Utf8Bom("Сельское, лесное хозяйство, охота, рыболовство и рыбоводство=A\r\n"
                         "      01 Растениеводство и животноводство=01\r\n"));
}

TestWindow::TestWindow(const QString& subfolder) : folder(subfolder) {
    WriteDefaultLists(folder);
    setup.folder = folder.path();
    setup.hosts = {};
}

TestWindow::TestWindow(const CopyOf& files) {
    folder.CopyFrom(files.folder);
    setup.folder = folder.path();
    setup.hosts = {};
}

std::unique_ptr<MainWindow> TestWindow::NewWindow() {
    App();
    WindowSetup made = setup;
    made.boxes = &boxes;
    if (!made.askAccount) {
        // As a user who cancels: a real dialog would wait for one.
        made.askAccount = [](const QString&) { return std::optional<Account>(); };
    }
    if (!made.notifyRunEnd) {
        // Nothing on the test machine's desktop.
        made.notifyRunEnd = [](QWidget*, const QString&, const QString&) {};
    }
    if (!made.openWorkbook) {
        made.openWorkbook = [](const QString& path) {
            OpenedWorkbooks().append(path);
            return true;
        };
    }
    return std::make_unique<MainWindow>(made);
}

MainWindow& TestWindow::Make(const QStringList& requiredFiles, const QString& fontFamily) {
    if (!requiredFiles.isEmpty()) {
        setup.requiredFiles = requiredFiles;
    }
    if (!fontFamily.isEmpty()) {
        setup.fontFamily = fontFamily;
    }
    window = NewWindow();
    return *window;
}

bool TestWindow::Start(Then then, const QStringList& requiredFiles, const QString& fontFamily) {
    if (!Make(requiredFiles, fontFamily).FormShow()) {
        return false;
    }
    if (then == Then::Show) {
        window->show();
    } else if (then == Then::Activate) {
        QApplication::setActiveWindow(window.get());
    }
    return true;
}

QStringList LogLines(const MainWindow& window) {
    const QString text = Control<QPlainTextEdit>(window, "LogsMemo")->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList SelectedTexts(const MainWindow& window, const char* list) {
    QStringList texts;
    const auto* box = Control<QListWidget>(window, list);
    for (int row = 0; row < box->count(); ++row) {
        if (box->item(row)->isSelected()) {
            texts.append(box->item(row)->text());
        }
    }
    return texts;
}

QStringList ItemTexts(const MainWindow& window, const char* list) {
    QStringList texts;
    const auto* box = Control<QListWidget>(window, list);
    for (int row = 0; row < box->count(); ++row) {
        texts.append(box->item(row)->text() + QLatin1Char('|') +
                     box->item(row)->data(Qt::UserRole).toString());
    }
    return texts;
}

}  // namespace orgvizor::testing

// Under the leak checker: fontconfig keeps caches for the life of the process, which the
// checker reports as leaks of that library (not of this program).
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
