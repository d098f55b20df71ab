#include "harvest/exported_inns.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/error.h"
#include "common/run_end.h"
#include "harvest/company_row.h"
#include "harvest/result_table.h"

namespace orgvizor {
namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A company's row as a run writes it: its card link names the number and, for an establishment
// with one, the KPP ("null" when it has none).
CompanyRow RowOf(const QString& inn, const QString& kpp = "null") {
    CompanyRow row;
    row[kCardLink] = "https://sbis.ru/contragents/" + inn + (kpp == "null" ? "" : "/" + kpp);
    row[kInn] = inn;
    row[kName] = QStringLiteral("ООО \"Ромашка\" ") + inn;
    return row;
}

// A table as a run writes it, with these rows.
void WriteTable(const QString& path, const std::vector<CompanyRow>& rows, bool withFleet = false) {
    ResultTable table(path, withFleet);
    for (const CompanyRow& row : rows) {
        table.Append(row);
    }
    table.Close();
}

QSet<QString> Set(const QStringList& keys) {
    return {keys.begin(), keys.end()};
}

ExportedInns Read(const QString& folder, QStringList* logged = nullptr,
                  std::function<bool()> stopRequested = {}) {
    return ReadExportedInns(folder, {[logged](const QString& line) {
                                         if (logged != nullptr) {
                                             logged->append(line);
                                         }
                                     },
                                     std::move(stopRequested)});
}

TEST(ExportedInns, EveryCompleteRowOfTheTablesOfTheFolder) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    WriteTable(folder + "data123.tab", {RowOf("7701000001"), RowOf("7701000002")});
    WriteTable(folder + "data-2147483000.tab", {RowOf("7701000002"), RowOf("7701000003")}, true);
    // A run killed while it wrote: the last line lacks its line end, so it does not count.
    WriteTable(folder + "data77.tab", {RowOf("7701000004")});
    QFile cut(folder + "data77.tab");
    ASSERT_TRUE(cut.open(QIODevice::Append));
    cut.write(AssembleRowLine(RowOf("7701000005"), false).toUtf8().left(400));
    cut.close();
    // Not result tables, or not named as one.
    WriteTable(folder + "old.tab", {RowOf("7701000006")});
    WriteTable(folder + "data1.txt", {RowOf("7701000007")});
    WriteBytes(folder + "data5.tab", "\xEF\xBB\xBF\"Название\"\r\n\"7701000008\"\r\n");
    WriteBytes(folder + "data6.tab", "");
    ASSERT_TRUE(QDir(folder).mkdir("data9.tab"));  // a folder: not a file of the folder's

    QStringList logged;
    const ExportedInns exported = Read(folder, &logged);
    EXPECT_EQ(exported.companies, Set({"7701000001", "7701000002", "7701000003", "7701000004"}));
    EXPECT_EQ(exported.tables, 5);
    EXPECT_EQ(exported.longLines, 0);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// A head office and its branch share the taxpayer number: each is a company of its own, told
// apart by its KPP. Companies without a number have no key at all, rather than one they share.
TEST(ExportedInns, ABranchIsACompanyOfItsOwnAndNoNumberIsNoKey) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    WriteTable(folder + "data1.tab", {RowOf("7701000001", "770101001"), RowOf("null"),
                                      RowOf("null", "770103001"), RowOf("", "770104001")});
    const ExportedInns exported = Read(folder);
    EXPECT_EQ(exported.companies, Set({"7701000001/770101001"}));

    const struct {
        const char* link;
        const char* key;
    } cases[] = {
        {"https://sbis.ru/contragents/7701000001/770101001", "7701000001/770101001"},
        {"https://sbis.ru/contragents/7701000001/770102001", "7701000001/770102001"},
        {"https://sbis.ru/contragents/770400000004", "770400000004"},
        {"https://localhost:4433/contragents/7701000001", "7701000001"},  // any site host
        {"https://sbis.ru/contragents/null", ""},
        {"https://sbis.ru/contragents/null/770103001", ""},
        {"https://sbis.ru/contragents/", ""},
        {"not a link", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportedCompanyKey(c.link), c.key) << c.link;
    }
}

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

// A stop ends the reading of the tables, even within one long line.
TEST(ExportedInns, AStopEndsTheReadingWithinAFile) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    WriteTable(folder + "data1.tab", {RowOf("7701000001")});
    WriteTable(folder + "data2.tab", {});
    QFile sparse(folder + "data2.tab");
    ASSERT_TRUE(sparse.open(QIODevice::ReadWrite));
    ASSERT_TRUE(sparse.resize(4LL * 1024 * 1024 * 1024));  // 4 GiB of zeros
    sparse.close();
    int asked = 0;
    EXPECT_THROW(Read(folder, nullptr, [&] { return ++asked > 3; }), RunStopped);
    EXPECT_LT(asked, 10);  // asked before each read of the file, so the stop came within it
}

}  // namespace
}  // namespace orgvizor
