#include "harvest/exported_inns.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/error.h"
#include "common/run_end.h"
#include "harvest/company_row.h"
#include "harvest/exported_inns_files.h"
#include "harvest/result_table.h"
#include "support/test_files.h"

namespace orgvizor {
namespace {

using testing::WriteTestFile;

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
    WriteTestFile(folder + "data5.tab", "\xEF\xBB\xBF\"Название\"\r\n\"7701000008\"\r\n");
    WriteTestFile(folder + "data6.tab", "");
    ASSERT_TRUE(QDir(folder).mkdir("data9.tab"));  // a folder: not a file of the folder's

    QStringList logged;
    const ExportedInns exported = Read(folder, &logged);
    EXPECT_EQ(exported.companies, Set({"7701000001", "7701000002", "7701000003", "7701000004"}));
    EXPECT_EQ(exported.tables, 5);
    EXPECT_EQ(exported.longLines, 0);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// A head office and its branch share the taxpayer number: each is a company of its own, told
// apart by its KPP. Companies without a number share their card link: the name and address as
// the table holds them tell them apart, rather than a key they share.
TEST(ExportedInns, ABranchIsACompanyOfItsOwnAndNoNumberIsToldByNameAndAddress) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    CompanyRow other = RowOf("null");
    other[kName] = "ИП \"Другой\"";
    other[kAddress] = "ул.\tВторая";
    WriteTable(folder + "data1.tab", {RowOf("7701000001", "770101001"), RowOf("null"), other,
                                      RowOf("null", "770103001"), RowOf("", "770104001")});
    const ExportedInns exported = Read(folder);
    EXPECT_EQ(
        exported.companies,
        Set({"7701000001/770101001", "null\tООО 'Ромашка' null\t", "null\tИП 'Другой'\tул. Вторая",
             "null/770103001\tООО 'Ромашка' null\t", "/770104001\tООО 'Ромашка' \t"}));
    EXPECT_EQ(UnnumberedCompanyKey("https://sbis.ru/contragents/null", TableText(other[kName]),
                                   TableText(other[kAddress])),
              "null\tИП 'Другой'\tул. Вторая");
    EXPECT_EQ(UnnumberedCompanyKey("https://sbis.ru/contragents/7701000001", "a", "b"), "");
    EXPECT_EQ(UnnumberedCompanyKey("not a link", "a", "b"), "");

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
