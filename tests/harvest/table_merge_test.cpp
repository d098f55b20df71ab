#include "harvest/table_merge.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "common/file_opening.h"
#include "common/shown_path.h"
#include "harvest/company_row.h"
#include "harvest/exported_inns_files.h"
#include "harvest/result_table.h"
#include "harvest/tab_text_reader.h"
#include "support/recording_opener.h"
#include "support/test_files.h"
#include "support/xlsx_sheet.h"

namespace orgvizor {
namespace {

using testing::ReadTestFile;
using testing::WriteTestFile;

// A table's lines, each a list of its fields; the header first.
QList<QStringList> LinesOf(const QString& path) {
    QList<QStringList> lines;
    TabTextReader reader(path);
    while (reader.Next()) {
        EXPECT_TRUE(reader.lineEnded());
        QStringList fields;
        for (size_t i = 0; i < reader.fieldCount(); ++i) {
            fields.append(QString::fromStdString(reader.field(i)));
        }
        lines.append(fields);
    }
    return lines;
}

void SetChanged(const QString& path, int minutesAgo) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                 QFileDevice::FileModificationTime));
}

CompanyRow NamedRow(const QString& inn, const QString& kpp, const QString& name) {
    CompanyRow row = RowOf(inn, kpp);
    row[kName] = name;
    return row;
}

class TableMerge : public ::testing::Test {
  protected:
    MergeOutcome Merge(const QStringList& tables, std::function<bool()> stop = {}) {
        const NewFile merged{MergedPath(), CreateExclusively(MergedPath())};
        EXPECT_GE(merged.fd, 0);
        lastProgress = 0;
        TableMerging merging;
        merging.log = [this](const QString& line) { logged.append(line); };
        merging.stopRequested = std::move(stop);
        merging.progress = [this](qint64 done, qint64 total) {
            EXPECT_LE(done, total);
            EXPECT_GE(done, lastProgress);
            lastProgress = done;
            total_ = total;
        };
        merging.workbook.opener = &opener;
        return MergeTables(tables, merged, merging);
    }
    QString File(const QString& name) const { return dir.path() + "/" + name; }
    QString MergedPath() const { return File("merged.tab"); }
    // The merged table's names and ids, below its header.
    QStringList MergedNames() const {
        QStringList names;
        const QList<QStringList> lines = LinesOf(MergedPath());
        const qsizetype name = lines.front().indexOf(ColumnNames()[kName]);
        for (const QStringList& line : lines.mid(1)) {
            names.append(line.at(name));
        }
        return names;
    }

    QTemporaryDir dir;
    QStringList logged;
    testing::RecordingOpener opener;
    qint64 lastProgress = 0;
    qint64 total_ = -1;
};

// The latest table (by its last change, not its name) keeps the row of a company that an older
// one holds too; a branch, with its own KPP, is a company of its own; rows without a taxpayer
// number are all kept. The log gives each table's rows and the repeats dropped.
TEST_F(TableMerge, KeepsOneRowPerCompanyTheLatestTablesRow) {
    WriteTable(
        File("data9.tab"),
        {NamedRow("7701000001", "null", "Голова"), NamedRow("7701000001", "770102001", "Филиал"),
         NamedRow("7701000002", "null", "Старая"), NamedRow("null", "null", "Без ИНН 1")});
    WriteTable(File("data-5.tab"),
               {NamedRow("7701000002", "null", "Новая"), NamedRow("7701000003", "null", "Третья"),
                NamedRow("null", "null", "Без ИНН 2")});
    SetChanged(File("data9.tab"), 120);
    SetChanged(File("data-5.tab"), 10);
    const QStringList tables = FolderTables(dir.path() + "/");
    ASSERT_EQ(tables, QStringList({File("data9.tab"), File("data-5.tab")}));

    const MergeOutcome outcome = Merge(tables);
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.rows, 6);
    EXPECT_EQ(outcome.repeats, 1);
    EXPECT_EQ(MergedNames(),
              QStringList({"Голова", "Филиал", "Без ИНН 1", "Новая", "Третья", "Без ИНН 2"}));
    // Byte for byte as a run writes a table of these rows.
    WriteTable(
        File("expected.tab"),
        {NamedRow("7701000001", "null", "Голова"), NamedRow("7701000001", "770102001", "Филиал"),
         NamedRow("null", "null", "Без ИНН 1"), NamedRow("7701000002", "null", "Новая"),
         NamedRow("7701000003", "null", "Третья"), NamedRow("null", "null", "Без ИНН 2")});
    EXPECT_EQ(ReadTestFile(MergedPath()), ReadTestFile(File("expected.tab")));
    EXPECT_TRUE(logged.contains(": Таблица " + ShownPath(File("data9.tab")) + ": строк 4"));
    EXPECT_TRUE(logged.contains(": Таблица " + ShownPath(File("data-5.tab")) + ": строк 3"));
    EXPECT_TRUE(logged.contains(": В таблицу " + ShownPath(MergedPath()) +
                                " записано строк: 6, отброшено повторов: 1"));
    EXPECT_EQ(opener.asked, QStringList({File("merged.xlsx")}));
    EXPECT_EQ(lastProgress, total_);
}

// Tables of other columns (the fleet's columns on or off, a column of the user's) are joined on
// the headers' names; a table without a column gives its rows empty cells there.
TEST_F(TableMerge, JoinsTheColumnsOnTheHeadersNames) {
    CompanyRow fleet = NamedRow("7701000002", "null", "С автопарком");
    fleet[kCars] = "7";
    WriteTable(File("data1.tab"), {NamedRow("7701000001", "null", "Без автопарка")});
    WriteTable(File("data2.tab"), {fleet}, true);
    WriteTestFile(File("data3.tab"),
                  "\xEF\xBB\xBF\"Заметка\"\t\"Название\"\t\"Карточка компании\"\r\n"
                  "\"позвонить\"\t\"Своя\"\t\"https://sbis.ru/contragents/7701000003\"\r\n");
    const MergeOutcome outcome = Merge({File("data1.tab"), File("data2.tab"), File("data3.tab")});
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    const QList<QStringList> lines = LinesOf(MergedPath());
    ASSERT_EQ(lines.size(), 4);
    QStringList header(ColumnNames().begin(), ColumnNames().end());
    header.append("Заметка");
    EXPECT_EQ(lines[0], header);
    for (const QStringList& line : lines) {
        EXPECT_EQ(line.size(), header.size());
    }
    const auto at = [&](int line, const QString& column) {
        return lines[line].at(header.indexOf(column));
    };
    EXPECT_EQ(at(1, ColumnNames()[kName]), "Без автопарка");
    EXPECT_EQ(at(1, ColumnNames()[kCars]), "");
    EXPECT_EQ(at(2, ColumnNames()[kCars]), "7");
    EXPECT_EQ(at(2, "Заметка"), "");
    EXPECT_EQ(at(3, "Заметка"), "позвонить");
    EXPECT_EQ(at(3, ColumnNames()[kName]), "Своя");
    EXPECT_EQ(at(3, ColumnNames()[kInn]), "");
}

// Only complete rows: a last line cut off by a crash is left out and said so; a table that is no
// result table, or cannot be read, is logged and left out; no complete row at all leaves no table.
TEST_F(TableMerge, TakesOnlyCompleteRowsOfResultTables) {
    WriteTable(File("data1.tab"), {NamedRow("7701000001", "null", "Целая")});
    QFile cut(File("data1.tab"));
    ASSERT_TRUE(cut.open(QIODevice::Append));
    cut.write(
        AssembleRowLine(NamedRow("7701000002", "null", "Оборванная"), false).toUtf8().left(300));
    cut.close();
    WriteTestFile(File("data2.tab"), "\xEF\xBB\xBF\"Название\"\r\n\"Чужая\"\r\n");
    const MergeOutcome outcome = Merge({File("data1.tab"), File("data2.tab"), File("none.tab")});
    ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_EQ(MergedNames(), QStringList({"Целая"}));
    EXPECT_TRUE(logged.contains(": Таблица " + ShownPath(File("data1.tab")) +
                                ": строк 1, оборванная последняя строка пропущена"))
        << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.contains(": Таблица " + ShownPath(File("data2.tab")) +
                                " пропущена: в ней нет столбца «Карточка компании»"));
    EXPECT_TRUE(logged.filter("none.tab").size() == 1) << logged.join('\n').toStdString();

    QFile::remove(MergedPath());
    QFile::remove(File("merged.xlsx"));
    WriteTable(File("data3.tab"), {});
    const MergeOutcome empty = Merge({File("data2.tab"), File("data3.tab")});
    EXPECT_TRUE(empty.nothingToMerge);
    EXPECT_FALSE(empty.error.isEmpty());
    EXPECT_FALSE(QFile::exists(MergedPath()));
    EXPECT_FALSE(QFile::exists(File("merged.xlsx")));
}

// A stop, at any point of either reading, ends the merge and leaves no merged table or workbook.
TEST_F(TableMerge, AStopLeavesNoMergedTable) {
    std::vector<CompanyRow> rows;
    for (int i = 0; i < 20000; ++i) {
        rows.push_back(RowOf(QString::number(7701000000 + i)));
    }
    WriteTable(File("data1.tab"), rows);
    int asked = 0;
    for (const int stopAt : {1, 2, 5, 12, 30}) {
        SCOPED_TRACE(stopAt);
        asked = 0;
        logged.clear();
        const MergeOutcome outcome =
            Merge({File("data1.tab")}, [&] { return ++asked >= stopAt * 1000; });
        EXPECT_TRUE(outcome.stopped);
        EXPECT_FALSE(QFile::exists(MergedPath()));
        EXPECT_FALSE(QFile::exists(File("merged.xlsx")));
        EXPECT_TRUE(logged.contains(": Объединение остановлено, таблица не записана"));
    }
    EXPECT_TRUE(opener.asked.isEmpty());
}

// The merged workbook is made as a run's: a frozen, filtered header, and number cells in the
// number columns wherever the merged table has them.
TEST_F(TableMerge, TheWorkbookIsMadeAsARunsIs) {
    CompanyRow fleet = NamedRow("7701000002", "null", "С автопарком");
    fleet[kCars] = "7";
    fleet[kStaff] = "12";
    WriteTable(File("data1.tab"), {NamedRow("7701000001", "null", "Без автопарка")});
    WriteTable(File("data2.tab"), {fleet}, true);
    ASSERT_TRUE(Merge({File("data1.tab"), File("data2.tab")}).error.isEmpty());
    const testing::XlsxSheet sheet = testing::ReadFirstSheet(File("merged.xlsx"));
    EXPECT_EQ(sheet.frozenRows, 1);
    EXPECT_EQ(sheet.autoFilter, "A1:" + testing::ColumnLetters(kFleetColumnCount - 1) + "3");
    EXPECT_EQ(sheet.RowCount(), 3);
    ASSERT_TRUE(sheet.Cell(2, kCars).has_value());
    EXPECT_EQ(sheet.Cell(2, kCars)->kind, testing::SheetCell::Kind::Number);
    EXPECT_EQ(sheet.Cell(2, kStaff)->kind, testing::SheetCell::Kind::Number);
    EXPECT_EQ(sheet.columnWidths.size(), kFleetColumnCount);
}

}  // namespace
}  // namespace orgvizor
