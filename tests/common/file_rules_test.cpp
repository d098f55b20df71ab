// The file rules that only a POSIX system can show: links, named pipes and devices, permissions,
// the file size limit, a user who is not root.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

#include "common/error.h"
#include "common/text_file.h"
#include "support/file_size_limit.h"
#include "support/test_files.h"
#include "support/thrown_error.h"

namespace orgvizor {
namespace {

using testing::FileSizeLimit;
using testing::ReadTestFile;
using testing::ThrownErrorText;
using testing::WriteTestFileIn;

// A run's log is a new file: a name that is taken (by a file, or a link planted there, even one
// that points nowhere) is refused, and what is there stays as it was.
TEST(TextFile, ANewFileNeverTakesATakenName) {
    QTemporaryDir dir;
    const QString victim = WriteTestFileIn(dir, "victim.txt", "keep");
    const QString link = dir.filePath("log-123.txt");
    ASSERT_TRUE(QFile::link(victim, link));
    const QString dangling = dir.filePath("log-124.txt");
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere.txt"), dangling));
    for (const QString& path : {link, dangling, victim}) {
        EXPECT_EQ(ThrownErrorText([&] { WriteNewFile(path, "line\r\n"); }),
                  "Не удалось создать файл " + path + ": Файл существует");
    }
    EXPECT_EQ(ReadTestFile(victim), "keep");
    EXPECT_FALSE(QFile::exists(dir.filePath("nowhere.txt")));
    const QString fresh = dir.filePath("log-125.txt");
    WriteNewFile(fresh, "line\r\n");
    EXPECT_EQ(ReadTestFile(fresh), "line\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"log-123.txt", "log-125.txt", "victim.txt"}));  // the link stays
}

// Only regular files are read, and a named pipe or a device is refused at once, never waited on
// or read for ever; a link to a file reads as the file.
TEST(TextFile, OnlyRegularFilesAreRead) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("settings.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString toPipe = dir.filePath("cookies.txt");
    ASSERT_TRUE(QFile::link(pipe, toPipe));
    const QString toZero = dir.filePath("inns.txt");
    ASSERT_TRUE(QFile::link("/dev/zero", toZero));
    for (const QString& path : {pipe, toPipe, toZero, QString("/dev/null")}) {
        EXPECT_EQ(ThrownErrorText([&] { ReadTextFile(path); }),
                  "Не удалось открыть файл " + path + ": Это не обычный файл");
    }
    const QString file = WriteTestFileIn(dir, "account.txt", "login=a\r\n");
    const QString toFile = dir.filePath("skip.txt");
    ASSERT_TRUE(QFile::link(file, toFile));
    EXPECT_EQ(ReadTextLines(toFile), QStringList{"login=a"});
}

TEST(TextFile, OwnerOnlyLinesAreTheOwnersAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    WriteAnsiLines(path, {"one", "", "two"}, FileAccess::OwnerOnly);
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

// A replaced file keeps its permissions; an owner-only one gets them whatever it had.
TEST(TextFile, AReplacedFileKeepsItsPermissions) {
    QTemporaryDir dir;
    const QString path = WriteTestFileIn(dir, "selection1.txt", "old");
    const auto kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, kept));
    ReplaceFileContents(path, "new");
    EXPECT_EQ(ReadTestFile(path), "new");
    EXPECT_EQ(QFile::permissions(path) & 0x7077, kept & 0x7077);
    ReplaceFileContents(path, "secret", FileAccess::OwnerOnly);
    EXPECT_EQ(QFile::permissions(path) & 0x7077,
              (QFileDevice::ReadOwner | QFileDevice::WriteOwner) & 0x7077);
}

TEST(TextFile, AFullDiskIsNamedAsSuchAndLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString settings = WriteTestFileIn(dir, "settings.ini", "old");
    const QString log = dir.filePath("log-1.txt");
    {
        const FileSizeLimit limit(16);
        EXPECT_EQ(ThrownErrorText([&] { ReplaceFileContents(settings, QByteArray(64, 'x')); }),
                  "Не удалось записать файл " + settings + ": Файл слишком велик");
        EXPECT_EQ(ThrownErrorText([&] { WriteNewFile(log, QByteArray(64, 'x')); }),
                  "Не удалось записать файл " + log + ": Файл слишком велик");
    }
    EXPECT_EQ(ReadTestFile(settings), "old");
    EXPECT_FALSE(QFile::exists(log));
}

// An append that the disk cuts off part of the way is taken back whole: the file keeps its
// complete lines, and the next append goes right after them.
TEST(TextFile, AnAppendThatFailsPartOfTheWayIsTakenBack) {
    QTemporaryDir dir;
    const NewFile file = CreateFirstFreeFile(
        [&](uint32_t step) { return dir.filePath(QString("t%1.tab").arg(step)); });
    ASSERT_TRUE(AppendWhole(file.fd, "line 1\r\n"));
    {
        const FileSizeLimit limit(16);
        EXPECT_FALSE(AppendWhole(file.fd, QByteArray(32, 'x')));
        EXPECT_EQ(errno, EFBIG);
    }
    ASSERT_TRUE(AppendWhole(file.fd, "line 2\r\n"));
    CloseNewFile(file);
    EXPECT_EQ(ReadTestFile(file.path), "line 1\r\nline 2\r\n");
}

// A name under a regular file is refused by every call with the system's reason.
TEST(TextFile, ANameUnderAFileIsRefusedWithTheReason) {
    QTemporaryDir dir;
    const QString inner = WriteTestFileIn(dir, "plain.txt", "keep") + "/a.txt";
    const struct {
        const char* action;
        std::function<void()> call;
    } cases[] = {
        {"открыть", [&] { ReadFileBytes(inner); }},
        {"создать", [&] { ReplaceFileContents(inner, "x"); }},
        {"создать", [&] { WriteNewFile(inner, "x"); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThrownErrorText(c.call),
                  QString("Не удалось %1 файл %2: Это не каталог").arg(c.action, inner));
    }
    EXPECT_EQ(ReadTestFile(dir.filePath("plain.txt")), "keep");
}

TEST(TextFile, FilesThatMayNotBeReadOrWrittenAreRefusedAccess) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads and writes every file";
    }
    QTemporaryDir dir;
    const QString locked = WriteTestFileIn(dir, "inns.txt", "7701000001");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    EXPECT_EQ(ThrownErrorText([&] { ReadTextFile(locked); }),
              "Не удалось открыть файл " + locked + ": Отказано в доступе");
    // An existing file the user may not write is not replaced either.
    EXPECT_EQ(ThrownErrorText([&] { ReplaceFileContents(locked, "x"); }),
              "Не удалось создать файл " + locked + ": Отказано в доступе");
    // A folder where no new file may be made.
    const QString closed = dir.filePath("closed");
    ASSERT_TRUE(QDir().mkdir(closed));
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(ThrownErrorText([&] { ReplaceFileContents(closed + "/a.txt", "x"); }),
              "Не удалось создать файл " + closed + "/a.txt: Отказано в доступе");
    EXPECT_EQ(ThrownErrorText([&] { WriteNewFile(closed + "/log-1.txt", "x"); }),
              "Не удалось создать файл " + closed + "/log-1.txt: Отказано в доступе");
    QFile::setPermissions(closed,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
}  // namespace orgvizor
