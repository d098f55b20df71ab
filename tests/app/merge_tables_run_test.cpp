// orgvizor-cli --merge over the tables of two real runs: one row per company, the latest run's
// row kept, the columns of both runs joined, and a merged table never written over a file.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "support/standin_fixture.h"

namespace orgvizor::testing {
namespace {

// The table's lines below its header, and the header's field count.
QStringList RowLines(const QByteArray& table, qsizetype* headerFields = nullptr) {
    QStringList lines = QString::fromUtf8(table).split("\r\n", Qt::SkipEmptyParts);
    if (headerFields != nullptr) {
        *headerFields = lines.isEmpty() ? 0 : lines.front().split('\t').size();
    }
    return lines.mid(1);
}

// Runs a harvest of these taxpayer numbers and returns its table's name; the table is dated
// `minutesAgo`.
QString Harvest(const WorkFolder& folder, const StandIn& service, const QByteArray& inns,
                const QByteArray& settings, int minutesAgo) {
    const QStringList before = folder.Matching("data*.tab");
    folder.Write("inns.txt", inns);
    folder.Write("settings.ini", settings);
    const CliResult run = RunCli(folder, "inn", service);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList tables = folder.Matching("data*.tab");
    for (const QString& name : before) {
        tables.removeAll(name);
    }
    EXPECT_EQ(tables.size(), 1);
    QFile table(folder.File(tables.value(0)));
    EXPECT_TRUE(table.open(QIODevice::ReadWrite));
    EXPECT_TRUE(table.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                  QFileDevice::FileModificationTime));
    return tables.value(0);
}

CliResult Merge(const StandIn& service, const QStringList& arguments) {
    return RunCliWith(arguments, service);
}

TEST(MergeTablesRun, MergesTheFoldersTablesIntoOneRowPerCompany) {
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/service.json")));
    WorkFolder folder;
    folder.CopyFrom(SourcePath("tests/app/data/folder"));
    // The older run without the fleet's columns, the later one with them; 7800000001 in both,
    // and a head office's branches, each a company of its own.
    const QString older = Harvest(folder, service, "7700000001\r\n7800000001\r\n",
                                  "[Settings]\r\nInterval=0\r\nScanSites=0\r\n", 60);
    const QString later = Harvest(folder, service, "7800000001\r\n7711111111\r\n",
                                  "[Settings]\r\nInterval=0\r\nScanSites=0\r\nTransport=1\r\n", 5);
    const QByteArray olderTable = folder.Read(older);
    const QByteArray laterTable = folder.Read(later);
    qsizetype olderFields = 0;
    qsizetype laterFields = 0;
    const QStringList olderRows = RowLines(olderTable, &olderFields);
    const QStringList laterRows = RowLines(laterTable, &laterFields);
    ASSERT_EQ(olderRows.size(), 2);
    ASSERT_GT(laterRows.size(), 3);
    ASSERT_LT(olderFields, laterFields);
    // A run killed while it wrote its last line.
    folder.Write(older, olderTable + "\"https://sbis.ru/contragents/7799999999\"\t\"ООО");
    QFile olderFile(folder.File(older));
    ASSERT_TRUE(olderFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(olderFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                      QFileDevice::FileModificationTime));
    olderFile.close();

    const CliResult merge =
        Merge(service, {"--dir", folder.path(), "--merge", folder.File("all.tab")});
    ASSERT_EQ(merge.exitCode, 0) << merge.err.toStdString() << merge.out.toStdString();
    const QStringList log = merge.LogMessages();
    EXPECT_TRUE(log.contains(": Таблица " + folder.File(older) +
                             ": строк 2, оборванная последняя строка пропущена"))
        << merge.out.toStdString();
    EXPECT_TRUE(log.contains(": Таблица " + folder.File(later) + ": строк " +
                             QString::number(laterRows.size())));
    EXPECT_TRUE(log.contains(": В таблицу " + folder.File("all.tab") + " записано строк: " +
                             QString::number(laterRows.size() + 1) + ", отброшено повторов: 1"));
    ASSERT_TRUE(folder.Exists("all.xlsx"));
    qsizetype mergedFields = 0;
    const QStringList merged = RowLines(folder.Read("all.tab"), &mergedFields);
    EXPECT_EQ(mergedFields, laterFields);
    // The older table's head office, its cells of the fleet empty, then the later table's rows
    // as that run wrote them.
    ASSERT_EQ(merged.size(), laterRows.size() + 1);
    EXPECT_TRUE(olderRows[0].startsWith("\"https://sbis.ru/contragents/7700000001/"));
    EXPECT_EQ(merged[0], olderRows[0] + QString("\t\"\"").repeated(laterFields - olderFields));
    EXPECT_EQ(merged.mid(1), laterRows);
    EXPECT_TRUE(folder.Read("all.tab").startsWith("\xEF\xBB\xBF"));

    // The merged table is a new file: a name that is taken is refused, and nothing is written.
    const QByteArray mergedBytes = folder.Read("all.tab");
    const CliResult again = Merge(service, {"--merge", folder.File("all.tab"), folder.File(older)});
    EXPECT_EQ(again.exitCode, 5);
    EXPECT_EQ(again.err.trimmed(),
              "Файл " + folder.File("all.tab") + " уже есть: таблицы не объединены");
    EXPECT_EQ(folder.Read("all.tab"), mergedBytes);

    // The tables named on the command line, and no other.
    const CliResult named =
        Merge(service, {"--merge", folder.File("older.tab"), folder.File(older)});
    ASSERT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_EQ(RowLines(folder.Read("older.tab")), olderRows);
}

}  // namespace
}  // namespace orgvizor::testing
