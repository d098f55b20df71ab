// Start-up of the main window with the shipped reference lists (85 regions, the categories and
// the 2,950 lines of the activity-code classifier), on the offscreen platform unless another is
// chosen:
//
//   window_startup_bench [--windows N]
//
// Copies the lists into a temporary folder (no settings file, no saved selections: a first
// start) and reports the time from entering main() to the end of the first window's start-up
// (the Qt application, the platform plugin and fonts included), then the start-up of N further
// windows in the same process (construction, show, the start-up steps and the first paint):
// median and maximum.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "printed_boxes.h"
#include "window/main_window.h"

namespace {

bool CopyLists(const QString& to) {
    for (const char* name : {"cities.txt", "categories.txt", "okved.txt"}) {
        const QString from = QStringLiteral(ORGVIZOR_SOURCE_DIR "/data/") + name;
        if (!QFile::copy(from, to + name)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
            return false;
        }
    }
    return true;
}

double StartOneWindow(const QString& folder, orgvizor::bench::PrintedBoxes& boxes) {
    QElapsedTimer timer;
    timer.start();
    orgvizor::WindowSetup setup;
    setup.folder = folder;
    setup.boxes = &boxes;
    orgvizor::MainWindow window(setup);
    window.show();
    window.FormShow();
    window.repaint();
    QApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    window.hide();
    return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    int windows = 20;
    const QStringList args = QApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--windows"));
        at > 0 && at + 1 < args.size()) {
        windows = std::max(1, args.at(at + 1).toInt());
    }
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    if (!dir.isValid() || !CopyLists(folder)) {
        return 1;
    }
    orgvizor::bench::PrintedBoxes boxes;
    StartOneWindow(folder, boxes);
    const double first = static_cast<double>(sinceMain.nsecsElapsed()) / 1e6;

    std::vector<double> times;
    for (int i = 0; i < windows; ++i) {
        times.push_back(StartOneWindow(folder, boxes));
    }
    std::sort(times.begin(), times.end());
    std::printf("platform %s\n", qPrintable(QApplication::platformName()));
    std::printf("main() to first window started: %.1f ms\n", first);
    std::printf("further windows (%d): median %.1f ms, max %.1f ms\n", windows,
                times[times.size() / 2], times.back());
    return 0;
}
