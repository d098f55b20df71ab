// The window's state file: QSettings' ini format both ways, and the rules of every other file
// (never written through a link).

#include "window/window_state_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include "support/test_files.h"
#include "support/window_fixture.h"
#include "window/window_placement.h"

namespace orgvizor::testing {
namespace {

// What the one writes, the other reads: the window's values and those others keep there (a list
// of folders, say), each kept when the other is written.
TEST(WindowStateFile, ReadsAndWritesWhatQSettingsDoes) {
    QTemporaryDir folder;
    const QString path = folder.filePath("orgvizor/window.ini");  // its folder made as needed
    const QStringList folders{"/home/u/Orgvizor", "D:\\Сбор"};
    {
        WindowStateFile state(path);
        EXPECT_FALSE(state.Contains("MainWindow/geometry"));
        state.SetValue("MainWindow/geometry", QRect(10, 20, 1000, 700));
        state.SetValue("MainWindow/maximized", true);
        state.Write();
    }
    {
        QSettings settings(path, QSettings::IniFormat);
        EXPECT_EQ(settings.value("MainWindow/geometry").toRect(), QRect(10, 20, 1000, 700));
        EXPECT_TRUE(settings.value("MainWindow/maximized").toBool());
        settings.setValue("Recent/folders", folders);
    }
    WindowStateFile state(path);
    EXPECT_EQ(state.Value("Recent/folders").toStringList(), folders);
    EXPECT_EQ(state.Value("MainWindow/geometry").toRect(), QRect(10, 20, 1000, 700));
    state.SetValue("MainWindow/maximized", false);
    state.Write();
    const QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(settings.value("Recent/folders").toStringList(), folders);
    EXPECT_FALSE(settings.value("MainWindow/maximized").toBool());
}

// A link planted under the name: the window's place is not kept rather than written into the
// file the link points at.
TEST(WindowStateFile, ALinkUnderItsNameIsNotWrittenThrough) {
    App();
    QTemporaryDir folder;
    const QString target = folder.filePath("elsewhere.txt");
    const QString path = folder.filePath("window.ini");
    WriteTestFile(target, "someone else's file\n");
    ASSERT_TRUE(QFile::link(target, path));
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    WindowPlace place(window, path);
    place.Save();
    EXPECT_EQ(ReadTestFile(target), "someone else's file\n");
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    WindowStateFile state(path);
    state.SetValue("MainWindow/maximized", true);
    EXPECT_ANY_THROW(state.Write());
    EXPECT_EQ(ReadTestFile(target), "someone else's file\n");
}

}  // namespace
}  // namespace orgvizor::testing
