// The earlier tables that only a POSIX system can make: one the user may not read, a named pipe,
// links to it and to a device; and the process's memory as Linux reports it.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/error.h"
#include "harvest/exported_inns.h"
#include "harvest/exported_inns_files.h"

namespace orgvizor {
namespace {

TEST(ExportedInns, AnUnreadableTableIsLoggedAndLeftOut) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    WriteTable(folder + "data1.tab", {RowOf("7701000001")});
    WriteTable(folder + "data2.tab", {RowOf("7701000002")});
    ASSERT_TRUE(QFile::setPermissions(folder + "data2.tab", QFileDevice::Permissions()));
    QStringList logged;
    const ExportedInns exported = Read(folder, &logged);
    EXPECT_EQ(exported.companies, Set({"7701000001"}));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0], ": Не удалось открыть файл " + folder + "data2.tab: Отказано в доступе");
}

// The peak of the process's resident memory since the last reset, in KiB.
qint64 PeakResidentKiB() {
    QFile status("/proc/self/status");
    EXPECT_TRUE(status.open(QIODevice::ReadOnly));
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

bool ResetPeakResident() {
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Tables that are no files (a named pipe, a link to one, a link to /dev/zero) are logged and
// left out at once instead of being waited on or read for ever; a line far longer than any row
// (a megabyte-long run of tabs, a sparse file of zeros) is read past, counted, and held in
// memory no more than a bounded part of it.
TEST(ExportedInns, HostileTablesAreLeftOutAndMemoryStaysBounded) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "data1.tab").constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(folder + "data1.tab", folder + "data2.tab"));
    ASSERT_TRUE(QFile::link("/dev/zero", folder + "data3.tab"));
    // A table whose second line is 32 MiB of tabs, between two good rows.
    {
        WriteTable(folder + "data4.tab", {RowOf("7701000001")});
        QFile table(folder + "data4.tab");
        ASSERT_TRUE(table.open(QIODevice::Append));
        table.write(QByteArray(32 * 1024 * 1024, '\t') + "\r\n");
        table.write(AssembleRowLine(RowOf("7701000002"), false).toUtf8() + "\r\n");
    }
    // A header, then 512 MiB of zeros that take no disk: one line without an end.
    {
        WriteTable(folder + "data5.tab", {});
        QFile sparse(folder + "data5.tab");
        ASSERT_TRUE(sparse.open(QIODevice::ReadWrite));
        ASSERT_TRUE(sparse.resize(sparse.size() + 512LL * 1024 * 1024));
        sparse.seek(sparse.size());
        sparse.write("\r\n");
    }
    ASSERT_TRUE(ResetPeakResident());
    const qint64 before = PeakResidentKiB();

    QStringList logged;
    const ExportedInns exported = Read(folder, &logged);

    EXPECT_LT(PeakResidentKiB() - before, 16 * 1024) << "KiB more at the peak";
    EXPECT_EQ(exported.companies, Set({"7701000001", "7701000002"}));
    EXPECT_EQ(exported.tables, 2);
    EXPECT_EQ(exported.longLines, 2);
    const QString notAFile = ": Не удалось открыть файл %1: Это не обычный файл";
    EXPECT_EQ(logged,
              (QStringList{notAFile.arg(folder + "data1.tab"), notAFile.arg(folder + "data2.tab"),
                           notAFile.arg(folder + "data3.tab")}));
}

}  // namespace
}  // namespace orgvizor
