// The folder's lock against what may stand under its name: a lock being made is waited for, not
// taken for junk; what is no lock (a pipe, a link, a folder, a huge file) holds neither program
// nor is read whole, and the refusal names the file to delete.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <thread>

#include "common/folder_lock.h"
#include "support/sanitizers.h"
#include "support/standin_fixture.h"

namespace orgvizor::testing {
namespace {

// The lock's lines for this process, as QLockFile writes them for the program: its number, the
// program's file name (Qt checks that a live number is still that program), the host.
QByteArray ThisProcessLock() {
    const QString program = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName();
    return QByteArray::number(::getpid()) + '\n' + program.toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

// A second program that finds the lock created but not yet written waits for its lines, and
// leaves the folder to the program that made it.
TEST(FolderLockMaking, AnEmptyLockBeingMadeIsWaitedForAndNotTakenOver) {
    for (const int writtenAfterMs : {5, 300, 1500}) {
        SCOPED_TRACE(writtenAfterMs);
        WorkFolder folder;
        const QString path = folder.File("orgvizor.lock");
        folder.Write("orgvizor.lock", "");
        std::thread maker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(writtenAfterMs));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
            file.write(ThisProcessLock());
        });
        QString refusal;
        const std::unique_ptr<FolderLock> lock = FolderLock::Take(folder.path(), &refusal);
        maker.join();
        EXPECT_FALSE(lock) << "both programs hold the folder";
        EXPECT_TRUE(refusal.contains(QStringLiteral("(процесс %1 ").arg(::getpid())))
            << refusal.toStdString();
        EXPECT_EQ(ReadTestFile(path), ThisProcessLock());
    }
}

// An empty lock older than a lock takes to make is one whose maker is gone: it is taken over.
TEST(FolderLockMaking, AnOldEmptyLockIsTakenOver) {
    WorkFolder folder;
    const QString path = folder.File("orgvizor.lock");
    folder.Write("orgvizor.lock", "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    file.close();
    QString refusal;
    EXPECT_TRUE(FolderLock::Take(folder.path(), &refusal)) << refusal.toStdString();
}

struct OddLock {
    const char* what;
    std::function<void(const WorkFolder&)> make;  // makes what stands under the lock's name
    QString reason;                               // the refusal's reason, after the path
};

// A file of `bytes` that takes no room on the disk.
void MakeSparse(const QString& path, qint64 bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(bytes));
}

std::vector<OddLock> OddLocks() {
    const auto lock = [](const WorkFolder& folder) { return folder.File("orgvizor.lock"); };
    const auto fifo = [](const QString& path) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    };
    const auto link = [](const QString& target, const QString& path) {
        ASSERT_TRUE(QFile::link(target, path));
    };
    return {
        {"a named pipe", [=](const WorkFolder& f) { fifo(lock(f)); }, "Это не обычный файл"},
        {"a link to a named pipe",
         [=](const WorkFolder& f) {
             fifo(f.File("pipe"));
             link(f.File("pipe"), lock(f));
         },
         "это ссылка, а не файл"},
        {"a link to a sparse file of 16 GB",
         [=](const WorkFolder& f) {
             MakeSparse(f.File("huge"), qint64{16} << 30);
             link(f.File("huge"), lock(f));
         },
         "это ссылка, а не файл"},
        {"a sparse file of 16 GB",
         [=](const WorkFolder& f) { MakeSparse(lock(f), qint64{16} << 30); },
         "файл слишком велик для файла блокировки"},
        {"a link that points nowhere",
         [=](const WorkFolder& f) { link(f.File("nowhere"), lock(f)); }, "это ссылка, а не файл"},
        {"a folder", [=](const WorkFolder& f) { ASSERT_TRUE(QDir().mkdir(lock(f))); },
         "Это каталог"},
    };
}

// Each program starts, finds no lock under the name and says so: the file to delete, and why;
// it neither hangs nor reads the file whole (a memory limit of 2 GB, as on a small machine).
TEST(FolderLockOddFiles, WhatIsNoLockIsNamedForDeletionAndNotRead) {
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/service.json")));
    for (const OddLock& odd : OddLocks()) {
        SCOPED_TRACE(odd.what);
        WorkFolder folder;
        folder.CopyFrom(SourcePath("tests/app/data/folder"));
        folder.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=0\r\n");
        odd.make(folder);
        CliOptions options;
        if (!kSanitized) {  // the sanitizers reserve address space far beyond any such limit
            options.beforeStart = [](QProcess& cli) {
                cli.setChildProcessModifier([] {
                    const rlimit memory{rlim_t{2} << 30, rlim_t{2} << 30};
                    ::setrlimit(RLIMIT_AS, &memory);
                });
            };
        }
        options.timeoutMs = 20000;
        const CliResult run = RunCli(folder, "inn", service, options);
        EXPECT_EQ(run.exitCode, 6) << run.err.toStdString();
        const QString path = folder.File("orgvizor.lock");
        EXPECT_EQ(run.LastLine(), "Не удалось прочитать файл блокировки " + path + ": " +
                                      odd.reason +
                                      ". Если Orgvizor в этой папке не запущен, удалите файл " +
                                      path + " и запустите программу снова.");
        EXPECT_TRUE(service.Requests().isEmpty());
        EXPECT_TRUE(QFileInfo(path).isSymLink() || QFileInfo::exists(path));  // left as it was
    }
}

}  // namespace
}  // namespace orgvizor::testing
