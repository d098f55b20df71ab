#include "window/desktop_identity.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <cstdlib>

#include "support/window_fixture.h"

namespace orgvizor::testing {
namespace {

// A key's value in the desktop entry that the package installs.
QString DesktopEntryValue(const QString& key) {
    const QString entry = QString::fromUtf8(ReadTestFile(
        QStringLiteral(ORGVIZOR_SOURCE_DIR "/packaging/") + DesktopEntryName() + ".desktop"));
    for (const QString& line : entry.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('='))) {
            return line.mid(key.size() + 1);
        }
    }
    return QStringLiteral("<no %1>").arg(key);
}

// The window's name on the desktop is its desktop entry's, so that docks join the two, and its
// icon is the package's.
TEST(DesktopIdentity, TheWindowHasThePackagesNameAndIcon) {
    App();
    SetDesktopIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), DesktopEntryValue("StartupWMClass"));
    EXPECT_EQ(QCoreApplication::applicationName(), DesktopEntryValue("StartupWMClass"));
    EXPECT_EQ(DesktopEntryValue("Icon"), DesktopEntryName());
    EXPECT_EQ(ReadTestFile(":/icons/" + DesktopEntryName() + ".svg"),
              ReadTestFile(QStringLiteral(ORGVIZOR_SOURCE_DIR "/packaging/") + DesktopEntryName() +
                           ".svg"));

    TestWindow w;
    const QImage icon = w.Make().windowIcon().pixmap(QSize(128, 128), 1.0).toImage();
    ASSERT_EQ(icon.size(), QSize(128, 128));
    // Points of the drawing: the building's wall, one of its windows, the empty corner.
    EXPECT_EQ(icon.pixelColor(20, 28), QColor(0x3d, 0x63, 0x89));
    EXPECT_EQ(icon.pixelColor(30, 37), QColor(0xd6, 0xe8, 0xf7));
    EXPECT_EQ(icon.pixelColor(2, 2).alpha(), 0);
}

// On either system the window and its message boxes show the package's drawing: the SVG on Linux,
// the icon of the program's resources on Windows (which the suite carries as the programs do).
TEST(DesktopIdentity, TheWindowShowsThePackagesDrawing) {
    App();
    SetDesktopIdentity();
    TestWindow w;
    const QIcon icon = w.Make().windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(QSize(64, 64), 1.0).toImage();
    ASSERT_EQ(image.size(), QSize(64, 64));
    // The building's wall, as the SVG colours it, whatever the drawing's smoothing; the empty
    // corner.
    const QColor wall = image.pixelColor(10, 14);
    const QColor drawn(0x3d, 0x63, 0x89);
    EXPECT_LE(std::abs(wall.red() - drawn.red()) + std::abs(wall.green() - drawn.green()) +
                  std::abs(wall.blue() - drawn.blue()),
              24)
        << wall.name().toStdString();
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
}

}  // namespace
}  // namespace orgvizor::testing
