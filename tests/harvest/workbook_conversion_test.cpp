// The end-of-run workbook step on a table as a run leaves it: which log lines it writes, for
// every outcome, and what it shows.

#include "harvest/workbook_conversion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/shown_path.h"
#include "harvest/company_row.h"
#include "harvest/result_table.h"
#include "support/recording_opener.h"

namespace orgvizor {
namespace {

using testing::RecordingOpener;

// Each value becomes a different setup of the recording opener in the test's loop: None passes a
// null pointer, Refuses builds the opener with false so that opening fails, Declines clears its
// wanted flag, and Opens leaves both true.
enum class Opener { None, Opens, Refuses, Declines };

// One outcome of the conversion: the first fields set up the folder and the opener, the last two
// say what must come out of it.
struct Case {
    const char* what;
    // Passed to the conversion as the count of rows; it doesn't control the table, which gets two
    // rows in each case, so with 0 a readable table is there and still nothing may be logged or
    // made.
    int rowsWritten;
    Opener opener;
    bool tableMissing;
    bool workbookNameTaken;  // by a folder
    // "%1" stands for the work folder, with its trailing separator.
    QStringList log;
    // Whether the opener must have been asked for the workbook. A refused opening counts as shown,
    // since the request was made before it failed.
    bool shown;
};

const QString kStarting = ": Запускаем формирование файла Excel...";
// The count takes in the header: the two companies' rows and the header line make 3.
const QString kMade = ": Файл сформирован, в нем 3 строк";
const QString kOpening = ": Открываем файл с результатами %1data123456.xlsx";
const QString kNamed = ": Файл с результатами %1data123456.xlsx";

// The lines are compared as a whole list, so their order is part of the rule. The last case
// expects kMade before the saving error: the rows are counted and logged before the workbook is
// put under its name.
const Case kCases[] = {
    {"no rows written: nothing at all", 0, Opener::Opens, false, false, {}, false},
    {"success", 2, Opener::Opens, false, false, {kStarting, kMade, kOpening}, true},
    {"no opener, as in the headless program: the workbook is named, not opened",
     2,
     Opener::None,
     false,
     false,
     {kStarting, kMade, kNamed},
     false},
    {"an opener that no longer wants it (the window closes): named, not opened",
     2,
     Opener::Declines,
     false,
     false,
     {kStarting, kMade, kNamed},
     false},
    {"the workbook cannot be opened: the user is asked to open it",
     2,
     Opener::Refuses,
     false,
     false,
     {kStarting, kMade, kOpening,
      ": Не удалось открыть файл %1data123456.xlsx, откройте его вручную"},
     true},
    {"the table cannot be read",
     2,
     Opener::Opens,
     true,
     false,
     {kStarting,
      ": Ошибка: Не удалось открыть файл %1data123456.tab: Нет такого файла или каталога"},
     false},
    {"saving fails: no open line, nothing opened",
     2,
     Opener::Opens,
     false,
     true,
     {kStarting, kMade, ": Ошибка: Не удалось сохранить книгу %1data123456.xlsx: Файл существует"},
     false},
};

TEST(WorkbookConversion, LogLinesAndOpeningForEveryOutcome) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        const QString tablePath = folder + "data123456.tab";
        {
            // The block ends the table's life before the file is removed or converted, so the
            // conversion meets it as a finished run leaves it.
            ResultTable table(tablePath, false);
            for (int k = 0; k < 2; ++k) {
                CompanyRow row;
                row[kInn] = QString::number(7700000001 + k);
                table.Append(row);
            }
        }
        if (c.tableMissing) {
            ASSERT_TRUE(QFile::remove(tablePath));
        }
        // A folder under the workbook's name makes the last step, the saving, fail while the table
        // itself stays readable.
        if (c.workbookNameTaken) {
            ASSERT_TRUE(QDir(folder).mkdir("data123456.xlsx"));
        }
        RecordingOpener opener(c.opener != Opener::Refuses);
        opener.wanted = c.opener != Opener::Declines;
        WorkbookConversion conversion;
        conversion.opener = c.opener == Opener::None ? nullptr : &opener;
        QStringList log;
        const QString error =
            ConvertTableToWorkbook(conversion, tablePath, c.rowsWritten, QLatin1Char(','),
                                   [&](const QString& line) { log.append(line); });
        QStringList expected;
        for (const QString& line : c.log) {
            // Puts the folder of this case in place of %1. Lines without the marker, such as
            // kStarting, come back from arg unchanged.
            expected.append(line.arg(ShownPath(folder)));
        }
        EXPECT_EQ(log, expected);
        // The expected error follows from the expected log: only a last line with the error prefix
        // means failure. A refused opening ends in a line without that prefix, so the conversion
        // must return an empty error there although the user is told to open the file by hand.
        const bool failed = !expected.isEmpty() && expected.last().startsWith(": Ошибка: ");
        // The returned error is the logged text less its prefix, so the log and the caller can't
        // disagree on the reason.
        EXPECT_EQ(error, failed ? expected.last().mid(QString(": Ошибка: ").size()) : QString());
        EXPECT_EQ(opener.asked, c.shown ? QStringList{folder + "data123456.xlsx"} : QStringList());
        // isFile is false for the folder planted under the name, so that case counts as having no
        // workbook, just like a missing table or no rows.
        EXPECT_EQ(QFileInfo(folder + "data123456.xlsx").isFile(),
                  c.rowsWritten > 0 && !c.tableMissing && !c.workbookNameTaken);
    }
}

// The separator here is neither a comma nor a point, so a format that ignored its argument and
// used a fixed one would fail.
TEST(WorkbookConversion, TheTableIsImportedWithItsNumberColumnsAndTheRegionalSeparator) {
    const TextImportFormat format = ResultTableImportFormat(QChar(0x066B));
    // Выручка, Сотрудников, the two case counts and the five fleet columns.
    EXPECT_EQ(format.numberColumns,
              (QList<int>{kRevenue, kStaff, kDefendantCount, kPlaintiffCount, kCars, kLorries,
                          kCommercialVehicles, kBuses, kSpecialMachinery}));
    EXPECT_EQ(format.decimalSeparator, QChar(0x066B));
    // The headings are looked up by the same indexes, which catches a column constant that no
    // longer stands at its heading; comparing the constants with themselves would not.
    QStringList names;
    for (const int column : format.numberColumns) {
        names.append(ColumnNames()[size_t(column)]);
    }
    EXPECT_EQ(names,
              (QStringList{"Выручка", "Сотрудников", "Ответчик, количество", "Истец, количество",
                           "Легковые", "Грузовые", "Коммерческие", "Автобусы", "Спецтехника"}));
}

// The replacement is made wherever ".tab" stands, not only at the end: "x.tabular" becomes
// "x.xlsxular". A name without it gets ".xlsx" appended, so the workbook can't overwrite its
// table.
TEST(WorkbookConversion, WorkbookNameReplacesEveryTabExtensionInAnyCase) {
    const std::pair<QString, QString> names[] = {
        {"data123456.tab", "data123456.xlsx"}, {"data-2147483000.tab", "data-2147483000.xlsx"},
        {"DATA7.TAB", "DATA7.xlsx"},           {"data8.Tab", "data8.xlsx"},
        {"a.tab.tab", "a.xlsx.xlsx"},          {"x.tabular", "x.xlsxular"},
        {"table.txt", "table.txt.xlsx"},  // never the table's own name
    };
    for (const auto& [table, workbook] : names) {
        EXPECT_EQ(WorkbookFileName(table), workbook) << table.toStdString();
    }
}

// The workbook of a table in a folder whose path is longer than Windows' MAX_PATH (which
// libxlsxwriter's package name must fit in there) is made where names are short and moved into
// place; made or failed, the conversion leaves no folder of its work behind, beside the table
// or in the temporary folder.
TEST(WorkbookConversion, ADeepFolderGetsItsWorkbookAndNoConversionLeavesItsWorkBehind) {
    // Lists hidden entries too, so a work folder can't be missed for its name or attributes.
    const auto workLeftInTemp = [] {
        return QDir(QDir::tempPath())
            .entryList({"orgvizor-data123456.xlsx-*"}, QDir::AllEntries | QDir::Hidden);
    };
    // The temporary folder is shared with other programs and earlier runs, so the test compares
    // with what was there at the start and doesn't demand an empty list.
    const QStringList tempBefore = workLeftInTemp();
    for (const bool deep : {false, true}) {
        for (const bool nameTaken : {false, true}) {
            SCOPED_TRACE(std::string(deep ? "a folder of 300 characters" : "a short folder") +
                         (nameTaken ? ", the workbook's name taken" : ""));
            QTemporaryDir dir;
            QString folder = dir.path() + "/";
            if (deep) {
                const QString part = QString(48, QLatin1Char('x'));
                // Each step adds 49 characters, 48 letters and a slash, so a start of 30 ends at
                // 324. The length comes from many short names, because file systems commonly limit
                // a single name to 255.
                while (folder.size() < 300) {
                    folder += part + "/";
                }
                ASSERT_TRUE(QDir().mkpath(folder));
            }
            const QString tablePath = folder + "data123456.tab";
            {
                ResultTable table(tablePath, false);
                CompanyRow row;
                row[kInn] = QStringLiteral("7700000001");
                table.Append(row);
            }
            if (nameTaken) {
                ASSERT_TRUE(QDir(folder).mkdir("data123456.xlsx"));
            }
            QStringList log;
            const QString error = ConvertTableToWorkbook(
                {}, tablePath, 1, QLatin1Char(','), [&](const QString& line) { log.append(line); });
            EXPECT_EQ(error.isEmpty(), !nameTaken) << error.toStdString();
            EXPECT_EQ(QFileInfo(folder + "data123456.xlsx").isFile(), !nameTaken);
            // The same two names are right for both outcomes: when the name is taken, the second
            // entry is the planted folder. Hidden and system entries are listed so that any
            // leftover beside the table breaks the match.
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                             QDir::NoDotAndDotDot),
                      (QStringList{"data123456.tab", "data123456.xlsx"}));
            EXPECT_EQ(workLeftInTemp(), tempBefore);
            if (!nameTaken) {
                // No opener (as the headless program has): the workbook is named, not opened.
                EXPECT_EQ(log.last(),
                          ": Файл с результатами " + ShownPath(folder + "data123456.xlsx"));
            }
        }
    }
}

}  // namespace
}  // namespace orgvizor
