// Where the window goes on a screen's work area, its frame included, and which remembered
// geometry it takes back.

#include "window/window_placement.h"

#include <gtest/gtest.h>

namespace orgvizor {
namespace {

const QSize kDesign(984, 712);
const QMargins kFrame(4, 30, 4, 4);  // a title bar and thin borders

// The work areas that users' screens leave (a 40 px panel at the bottom), in the window's
// coordinates: at 150 % and 200 % the 1920×1080 screen is 1280×720 and 960×540 of them.
const QRect kLaptop(0, 0, 1366, 728);
const QRect kFullHd150(0, 0, 1280, 693);
const QRect kFullHd200(0, 0, 960, 513);

TEST(WindowPlacement, TheFramedWindowOpensInsideTheWorkAreaAtEveryScreenSize) {
    struct Case {
        const char* screen;
        QRect area;
        QRect expected;
    };
    const Case cases[] = {
        // Room for the design size: centred with its frame, the title bar below the top edge.
        {"1366×768", kLaptop, QRect(191, 30, 984, 694)},
        {"1920×1080 at 150 %", kFullHd150, QRect(148, 30, 984, 659)},
        {"1920×1080 at 200 %", kFullHd200, QRect(4, 30, 952, 479)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const QRect placed = PlaceWindow(kDesign, kFrame, c.area, {c.area}, std::nullopt);
        EXPECT_TRUE(c.area.contains(placed.marginsAdded(kFrame)));
        EXPECT_EQ(placed, c.expected);
    }
}

TEST(WindowPlacement, ARememberedGeometryComesBackOnlyWhereItFits) {
    const QRect right(1366, 0, 1920, 1040);  // a second screen to the right of the laptop's
    struct Case {
        const char* what;
        QRect saved;
        QList<QRect> areas;
        QRect expected;
    };
    const Case cases[] = {
        {"on the laptop", QRect(20, 40, 1000, 600), {kLaptop}, QRect(20, 40, 1000, 600)},
        {"on the second screen",
         QRect(1500, 100, 1200, 800),
         {kLaptop, right},
         QRect(1500, 100, 1200, 800)},
        {"on a second screen now gone",
         QRect(1500, 100, 1200, 800),
         {kLaptop},
         QRect(191, 30, 984, 694)},
        {"its title bar above the screen",
         QRect(20, 10, 1000, 600),
         {kLaptop},
         QRect(191, 30, 984, 694)},
        {"larger than the screen now",
         QRect(0, 30, 1400, 700),
         {kLaptop},
         QRect(191, 30, 984, 694)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceWindow(kDesign, kFrame, kLaptop, c.areas, c.saved), c.expected);
    }
}

TEST(WindowPlacement, TheSmallestSizeYieldsToASmallScreen) {
    const QSize layout(940, 650);
    EXPECT_EQ(SmallestOnScreen(layout, kFrame, kLaptop), layout);
    EXPECT_EQ(SmallestOnScreen(layout, kFrame, kFullHd200), QSize(952, 479).boundedTo(layout));
    EXPECT_EQ(WorkAreaOf(QRect(1500, 100, 800, 600), kFrame, {kLaptop, QRect(1366, 0, 1920, 1040)},
                         kLaptop),
              QRect(1366, 0, 1920, 1040));
}

}  // namespace
}  // namespace orgvizor
