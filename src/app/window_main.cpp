// orgvizor: the desktop window.
//
// With --screenshot FILE the window starts as usual, saves a picture of itself to FILE and ends
// (used to document the window).

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "window/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(orgvizor::kApplicationTitle);
    QString screenshot;
    const QStringList args = QApplication::arguments();
    const qsizetype option = args.indexOf(QStringLiteral("--screenshot"));
    if (option > 0 && option + 1 < args.size()) {
        screenshot = args.at(option + 1);
    }
    orgvizor::WindowSetup setup;
    setup.folder = QApplication::applicationDirPath() + QLatin1Char('/');
    orgvizor::MainWindow window(setup);
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    window.show();
    if (!window.FormShow()) {
        return 0;
    }
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(500, &window, [&] {
            const bool saved = window.grab().save(screenshot);
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return QApplication::exec();
}
