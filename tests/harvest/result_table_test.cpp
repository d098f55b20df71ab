/*
 * Checks the exact bytes a ResultTable leaves on disk and the cases in which it refuses to start a
 * file. The written tables live in an inner block, so they are destroyed, without a call to Close,
 * before the file is read back. The bytes are then cut at line ends and tabs by hand, which keeps
 * the check independent of the code that reads tables. Refusals are compared by their whole
 * message, path and system reason included.
 */
#include "harvest/result_table.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/error.h"
#include "common/shown_path.h"
#include "support/test_files.h"
#include "support/thrown_error.h"

namespace orgvizor {
namespace {

using testing::ReadTestFile;
using testing::ThrownErrorText;

TEST(ResultTable, EmptyTableIsMarkAndHeader) {
    QTemporaryDir dir;
    const QString path = dir.filePath("data1.tab");
    {
        ResultTable table(path, false);
        EXPECT_EQ(table.rowsWritten(), 0);
    }
    const QByteArray bytes = ReadTestFile(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\"Карточка компании\"\t\"Регион запрошенный\"\t"));
    EXPECT_TRUE(bytes.endsWith("\"Истец, дела\"\t\"Подключён\"\r\n"));
    // 32 tabs separate 33 columns; the table opened with true in the next test has 37 tabs, so 38
    // columns.
    EXPECT_EQ(bytes.count('\t'), 32);
    EXPECT_EQ(bytes.count('\n'), 1);
}

TEST(ResultTable, RowsAreQuotedWithApostrophesAndStayOnOneLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("data2.tab");
    CompanyRow row;
    row[kCardLink] = "https://sbis.ru/contragents/1\"x";
    row[kName] = "ООО \"Ромашка\"";
    row[kAddress] = "ул. Ленина,\t1\r\nофис 2";
    row[kCars] = "3";
    row[kSpecialMachinery] = "\"1\"";
    {
        ResultTable table(path, true);
        table.Append(row);
        table.Append(CompanyRow{});
        EXPECT_EQ(table.rowsWritten(), 2);
    }
    const QList<QByteArray> lines = ReadTestFile(path).split('\n');
    ASSERT_EQ(lines.size(), 4);  // header, two rows, nothing after the last CR LF
    EXPECT_EQ(lines[3], "");
    // Splitting at LF leaves the CR at the end of the line; chopped(1) drops it, or it would stick
    // to the last field.
    const QList<QByteArray> fields = lines[1].chopped(1).split('\t');
    ASSERT_EQ(fields.size(), kFleetColumnCount);
    EXPECT_EQ(fields[kCardLink], "\"https://sbis.ru/contragents/1\"x\"");  // column 1 unchanged
    EXPECT_EQ(QString::fromUtf8(fields[kName]), "\"ООО 'Ромашка'\"");
    // Tab, CR and LF each become one space, so the CR LF pair before "офис" leaves two. Any of
    // them kept as it was would break the row into more fields or lines.
    EXPECT_EQ(QString::fromUtf8(fields[kAddress]), "\"ул. Ленина, 1  офис 2\"");
    EXPECT_EQ(fields[kFax], "\"\"");
    EXPECT_EQ(fields[kCars], "\"3\"");
    EXPECT_EQ(fields[kSpecialMachinery], "\"'1'\"");
    EXPECT_EQ(lines[0].count('\t'), 37);
    // A row with nothing set still has all its columns: an opening quote, 37 joints of quote, tab,
    // quote, and a closing quote make 38 empty fields.
    EXPECT_EQ(lines[2], QByteArray("\"") + QByteArray("\"\t\"").repeated(37) + "\"\r");
}

// A table is a new file: a name that is taken, by an earlier table or by a link planted there,
// is refused, and what is there stays as it was.
TEST(ResultTable, ATakenNameIsRefusedAndKept) {
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim.txt");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    const QString link = dir.filePath("data42.tab");
    ASSERT_TRUE(QFile::link(victim, link));
    const QString dangling = dir.filePath("data43.tab");
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere.txt"), dangling));
    for (const QString& path : {link, dangling, victim}) {
        EXPECT_EQ(ThrownErrorText([&] { ResultTable(path, false); }),
                  "Не удалось создать файл " + ShownPath(path) + ": Файл существует");
    }
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep");
    // Creating the table through the dangling link would have made its target, so the target's
    // absence shows that the link was not followed.
    EXPECT_FALSE(QFile::exists(dir.filePath("nowhere.txt")));
}

TEST(ResultTable, UncreatableFileIsAnError) {
    EXPECT_EQ(ThrownErrorText([] { ResultTable("/nonexistent-folder/data.tab", false); }),
              "Не удалось создать файл " + ShownPath("/nonexistent-folder/data.tab") +
                  ": Нет такого файла или каталога");
}

}  // namespace
}  // namespace orgvizor
