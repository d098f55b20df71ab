// The window on three screens of the offscreen platform (tests/window/data/three_screens.json):
// 1366×768, and 1920×1080 at 150 % and at 200 % as the window sees them (1280×720 and 960×540;
// this platform's scale does not change its screens' sizes), each window framed by 2 px.

#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

#include "support/window_fixture.h"

namespace orgvizor::testing {
namespace {

// Before the fixture makes the application, which reads it.
const bool kThreeScreens = [] {
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" ORGVIZOR_SOURCE_DIR "/tests/window/data/three_screens.json");
    return true;
}();

QScreen* ScreenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) {
            return screen;
        }
    }
    return nullptr;
}

std::string Text(QRect r) {
    return QStringLiteral("%1,%2 %3×%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

bool Scrolls(const MainWindow& window) {
    const auto* area = Control<QScrollArea>(window, "LayoutScrollArea");
    return area->horizontalScrollBar()->maximum() > 0 || area->verticalScrollBar()->maximum() > 0;
}

TEST(WindowScreens, OpensFramedInsideEachScreenAndScrollsWhereTheLayoutIsLarger) {
    App();
    ASSERT_TRUE(kThreeScreens);
    struct Case {
        const char* screen;
        bool scrolls;
    };
    const Case cases[] = {{"laptop", false}, {"full-hd-150", false}, {"full-hd-200", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        QScreen* screen = ScreenNamed(c.screen);
        ASSERT_NE(screen, nullptr);
        TestWindow w;
        MainWindow& window = w.Make();
        window.PlaceOnScreen(screen);
        ASSERT_TRUE(window.FormShow());
        QCoreApplication::processEvents();
        EXPECT_NE(window.frameGeometry(), window.geometry());
        EXPECT_TRUE(screen->availableGeometry().contains(window.frameGeometry()))
            << Text(window.frameGeometry()) << " on " << Text(screen->availableGeometry());
        EXPECT_EQ(Scrolls(window), c.scrolls)
            << Text(screen->geometry()) << " " << Text(window.geometry()) << " "
            << Text(QRect(QPoint(), window.minimumSize()));
        // Scrolled, the layout keeps its smallest size: the log comes into view at its height.
        auto* log = Control<QWidget>(window, "LogsMemo");
        Control<QScrollArea>(window, "LayoutScrollArea")->ensureWidgetVisible(log, 0, 0);
        const QRect logInWindow(log->mapTo(&window, QPoint(0, 0)), log->size());
        EXPECT_TRUE(logInWindow.top() >= 0 && logInWindow.bottom() < window.height())
            << Text(logInWindow);
        EXPECT_EQ(log->height(), 140);
    }
}

TEST(WindowScreens, SizePlaceAndMaximisedStateComeBackWhereTheyStillFit) {
    App();
    QScreen* laptop = ScreenNamed("laptop");
    ASSERT_NE(laptop, nullptr);
    TestWindow w;  // its folder and boxes; each start makes a window of its own
    QTemporaryDir stateDir;
    w.setup.windowStateFile = stateDir.filePath("window.ini");
    auto open = [&] {
        auto window = w.NewWindow();
        window->PlaceOnScreen(laptop);
        EXPECT_TRUE(window->FormShow());
        QCoreApplication::processEvents();
        return window;
    };

    const QRect chosen(100, 80, 1100, 640);
    auto first = open();
    const QRect opened = first->geometry();
    first->setGeometry(chosen);
    first->close();
    EXPECT_EQ(open()->geometry(), chosen);

    auto maximised = open();
    maximised->showMaximized();
    QCoreApplication::processEvents();
    maximised->close();
    auto again = open();
    EXPECT_TRUE(again->isMaximized());
    EXPECT_EQ(again->normalGeometry(), chosen);
    again->showNormal();
    again->close();

    // A place that no present screen has (the screen it was on is gone): the usual one.
    {
        QSettings state(w.setup.windowStateFile, QSettings::IniFormat);
        state.setValue("MainWindow/geometry", QRect(9000, 40, 1000, 640));
    }
    auto elsewhere = open();
    EXPECT_EQ(elsewhere->geometry(), opened);
    EXPECT_FALSE(w.folder.Read("settings.ini").contains("geometry"));
}

}  // namespace
}  // namespace orgvizor::testing
