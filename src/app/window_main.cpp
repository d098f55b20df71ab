// orgvizor: the desktop window.
//
// With --screenshot FILE the window starts as usual, saves a picture of itself to FILE and ends
// (used to document the window). With --after-run as well, it first presses "СТАРТ" and waits
// for the run to end; the finished workbook is then not opened.

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "common/working_folder.h"
#include "window/main_window.h"
#include "window/qt_translation.h"

namespace {

struct ScreenshotRequest {
    QString file;
    bool afterRun = false;
};

ScreenshotRequest ParseScreenshotRequest(const QStringList& args) {
    ScreenshotRequest request;
    const qsizetype option = args.indexOf(QStringLiteral("--screenshot"));
    if (option > 0 && option + 1 < args.size()) {
        request.file = args.at(option + 1);
        request.afterRun = args.contains(QStringLiteral("--after-run"));
    }
    return request;
}

// Saves the picture once the window is idle (and, when asked, once the run it started ended).
void ScheduleScreenshot(orgvizor::MainWindow& window, const ScreenshotRequest& request) {
    if (request.afterRun) {
        window.StartButtonClick();
    }
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, file = request.file] {
        if (window.RunUnderway()) {
            return;
        }
        poll->stop();
        QApplication::exit(window.grab().save(file) ? 0 : 1);
    });
    poll->start(500);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    orgvizor::InstallQtTranslation(app, QLocale::system());
    // No application display name: Qt would append it to the titles of the message boxes.
    const ScreenshotRequest screenshot = ParseScreenshotRequest(QApplication::arguments());
    orgvizor::WindowSetup setup;
    setup.executableFolder = QApplication::applicationDirPath() + QLatin1Char('/');
    const orgvizor::WorkingFolder working = orgvizor::ChooseWorkingFolder(setup.executableFolder);
    setup.folder = working.path;
    setup.shippedLists = working.shippedLists;
    if (!screenshot.file.isEmpty()) {
        setup.openWorkbook = [](const QString&) { return true; };  // nothing to open, nor to say
    }
    orgvizor::MainWindow window(setup);
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    if (!window.FormShow()) {
        return 0;
    }
    if (!screenshot.file.isEmpty()) {
        ScheduleScreenshot(window, screenshot);
    }
    return QApplication::exec();
}
