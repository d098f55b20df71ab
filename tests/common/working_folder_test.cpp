#include "common/working_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/error.h"
#include "common/shown_path.h"
#include "support/test_files.h"
#include "support/thrown_error.h"

#include <sys/stat.h>

#include <cstdlib>

namespace orgvizor {
namespace {

using testing::ReadTestFile;
using testing::ThrownErrorText;
using testing::WriteTestFile;

const char* const kLists[] = {"cities.txt", "categories.txt", "okved.txt"};

// An installed program: <root>/usr/bin, with its lists in <root>/usr/share/orgvizor.
struct Installed {
    Installed() {
        QDir().mkpath(bin);
        for (const char* list : kLists) {
            WriteTestFile(share + list, QByteArray("shipped ") + list);
        }
    }
    QTemporaryDir dir;
    QString bin = dir.path() + "/usr/bin/";
    QString share = dir.path() + "/usr/share/orgvizor/";
};

TEST(WorkingFolder, WhereEachProgramWorks) {
    Installed installed;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QTemporaryDir portable;
    const QString unpacked = portable.path() + "/";
    for (const char* list : kLists) {
        WriteTestFile(unpacked + list, "own");
    }
    QTemporaryDir lacking;  // writable, but without the lists
    const QString bare = lacking.path() + "/";
    WriteTestFile(bare + "cities.txt", "own");

    const struct {
        const char* what;
        QString executable;
        QString environment;
        QString path;
        bool portable;
    } cases[] = {
        {"unpacked with its lists: its own folder", unpacked, "/elsewhere", unpacked, true},
        {"installed, ORGVIZOR_DIR set", installed.bin, installed.dir.path() + "/mine",
         installed.dir.path() + "/mine/", false},
        {"installed: the documents folder", installed.bin, {}, documents + "/Orgvizor/", false},
        {"a folder without every list is no working folder",
         bare,
         {},
         documents + "/Orgvizor/",
         false},
    };
    for (const auto& c : cases) {
        const WorkingFolder chosen = ChooseWorkingFolder(c.executable, c.environment);
        EXPECT_EQ(chosen.path, c.path) << c.what;
        EXPECT_EQ(chosen.portable, c.portable) << c.what;
        EXPECT_EQ(chosen.shippedLists.isEmpty(), c.portable) << c.what;
    }
    EXPECT_EQ(ChooseWorkingFolder(installed.bin, {}).shippedLists, installed.share);
}

TEST(WorkingFolder, TheFirstStartMakesItWithTheListsAndKeepsTheUsersOwn) {
    Installed installed;
    WorkingFolder folder =
        ChooseWorkingFolder(installed.bin, installed.dir.path() + "/a/b/Orgvizor");
    PrepareWorkingFolder(folder);
    for (const char* list : kLists) {
        EXPECT_EQ(ReadTestFile(folder.path + list), QByteArray("shipped ") + list) << list;
    }
    WriteTestFile(folder.path + "cities.txt", "the user's own");
    QFile::remove(folder.path + "okved.txt");
    PrepareWorkingFolder(folder);
    EXPECT_EQ(ReadTestFile(folder.path + "cities.txt"), "the user's own");
    EXPECT_EQ(ReadTestFile(folder.path + "okved.txt"), "shipped okved.txt");

    folder.path = "/proc/no-such/Orgvizor/";  // cannot be made
    EXPECT_EQ(
        ThrownErrorText([&] { PrepareWorkingFolder(folder); }),
        "Не удалось создать папку " + ShownPath(folder.path) + ": Нет такого файла или каталога");
}

TEST(WorkingFolder, AShippedListThatCannotBeReadIsNamedWithTheReason) {
    Installed installed;
    QFile::remove(installed.share + "okved.txt");
    ASSERT_TRUE(QDir().mkdir(installed.share + "okved.txt"));
    const WorkingFolder folder =
        ChooseWorkingFolder(installed.bin, installed.dir.path() + "/Orgvizor");
    EXPECT_EQ(
        ThrownErrorText([&] { PrepareWorkingFolder(folder); }),
        "Не удалось открыть файл " + ShownPath(installed.share + "okved.txt") + ": Это каталог");
}

#ifndef _WIN32  // Windows names folders by wide text: no bytes are lost in its names
// "Приве" in windows-1251: bytes that are no UTF-8, as a folder unpacked from a Windows archive
// is named.
const QByteArray kWindows1251Name("\xcf\xf0\xe8\xe2\xe5");

bool IsOfBytes(const QByteArray& path, mode_t kind) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

// ORGVIZOR_DIR names the folder by its bytes: the program makes and fills that very folder, and
// its texts show the name as well as it decodes, not a folder of replacement characters.
TEST(WorkingFolder, AnEnvironmentFolderIsTakenAsItsBytes) {
    Installed installed;
    const QByteArray parent = QFile::encodeName(installed.dir.path()) + '/';
    const QByteArray named = parent + kWindows1251Name + "/Orgvizor";
    ASSERT_EQ(::setenv("ORGVIZOR_DIR", named.constData(), 1), 0);
    const WorkingFolder folder = ChooseWorkingFolder(installed.bin);
    ::unsetenv("ORGVIZOR_DIR");
    PrepareWorkingFolder(folder);
    EXPECT_TRUE(IsOfBytes(named, S_IFDIR));
    for (const char* list : kLists) {
        EXPECT_TRUE(IsOfBytes(named + '/' + list, S_IFREG)) << list;
    }
    // The name decoded with its bytes lost is a folder of its own, which is not made.
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(parent + kWindows1251Name)));
    EXPECT_EQ(ShownPath(folder.path + "log-1.txt"), QFile::decodeName(named) + "/log-1.txt");
}
#endif

}  // namespace
}  // namespace orgvizor
