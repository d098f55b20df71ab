#include "harvest/exported_inns.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/error.h"
#include "harvest/company_row.h"
#include "harvest/result_table.h"

namespace orgvizor {
namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

CompanyRow RowOf(const QString& inn, const QString& name) {
    CompanyRow row;
    row[kInn] = inn;
    row[kName] = name;
    return row;
}

// A table as a run writes it, with the rows of these numbers.
void WriteTable(const QString& path, const QStringList& inns, bool withFleet = false) {
    ResultTable table(path, withFleet);
    for (const QString& inn : inns) {
        table.Append(RowOf(inn, QStringLiteral("ООО \"Ромашка\" ") + inn));
    }
    table.Close();
}

QSet<QString> Set(const QStringList& inns) {
    return {inns.begin(), inns.end()};
}

TEST(ExportedInns, EveryCompleteRowOfTheTablesOfTheFolder) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    WriteTable(folder + "data123.tab", {"7701000001", "7701000002"});
    WriteTable(folder + "data-2147483000.tab", {"7701000002", "7701000003"}, true);
    // A run killed while it wrote: the last line lacks its line end, so it does not count.
    WriteTable(folder + "data77.tab", {"7701000004"});
    QFile cut(folder + "data77.tab");
    ASSERT_TRUE(cut.open(QIODevice::Append));
    cut.write(AssembleRowLine(RowOf("7701000005", "ООО Обрыв"), false).toUtf8().left(400));
    cut.close();
    // Not result tables, or not named as one.
    WriteTable(folder + "old.tab", {"7701000006"});
    WriteTable(folder + "data1.txt", {"7701000007"});
    WriteBytes(folder + "data5.tab", "\xEF\xBB\xBF\"Название\"\r\n\"7701000008\"\r\n");
    WriteBytes(folder + "data6.tab", "");
    ASSERT_TRUE(QDir(folder).mkdir("data9.tab"));  // a folder: not a file of the folder's

    QStringList logged;
    const ExportedInns exported =
        ReadExportedInns(folder, [&](const QString& line) { logged.append(line); });
    EXPECT_EQ(exported.inns, Set({"7701000001", "7701000002", "7701000003", "7701000004"}));
    EXPECT_EQ(exported.tables, 5);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST(ExportedInns, AnUnreadableTableIsLoggedAndLeftOut) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    WriteTable(folder + "data1.tab", {"7701000001"});
    WriteTable(folder + "data2.tab", {"7701000002"});
    ASSERT_TRUE(QFile::setPermissions(folder + "data2.tab", QFileDevice::Permissions()));
    QStringList logged;
    const ExportedInns exported =
        ReadExportedInns(folder, [&](const QString& line) { logged.append(line); });
    EXPECT_EQ(exported.inns, Set({"7701000001"}));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0], ": Не удалось открыть файл " + folder + "data2.tab: Отказано в доступе");
}

}  // namespace
}  // namespace orgvizor
