// The end-of-run workbook step against a scripted spreadsheet program: which log lines it
// writes, in which order it drives the program, and what it shows.

#include "harvest/workbook_conversion.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/shown_path.h"
#include "harvest/company_row.h"
#include "support/recording_opener.h"

namespace orgvizor {
namespace {

// Which call of the scripted program fails, and how.
enum class Failure { None, OpenText, SaveAs, Close, OpenTextForeign };

class ScriptedEngine : public WorkbookEngine {
  public:
    ScriptedEngine(bool available, Failure failure, qint64 rows)
        : available_(available), failure_(failure), rows_(rows) {}

    bool Available() const override { return available_; }
    std::unique_ptr<TextWorkbook> OpenText(const QString& textPath,
                                           const TextImportFormat& format) override {
        calls.append("OpenText " + textPath);
        formats.append(format);
        if (failure_ == Failure::OpenText) {
            throw Error("Файл не читается");
        }
        if (failure_ == Failure::OpenTextForeign) {
            throw 42;
        }
        return std::make_unique<Workbook>(*this);
    }

    QStringList calls;
    QList<TextImportFormat> formats;

  private:
    class Workbook : public TextWorkbook {
      public:
        explicit Workbook(ScriptedEngine& engine) : engine_(engine) {}
        ~Workbook() override { engine_.calls.append("released"); }
        qint64 UsedRowCount() override {
            engine_.calls.append("UsedRowCount");
            return engine_.rows_;
        }
        void SaveAs(const QString& workbookPath) override {
            engine_.calls.append("SaveAs " + workbookPath);
            if (engine_.failure_ == Failure::SaveAs) {
                throw Error("Диск заполнен");
            }
        }
        void Close() override {
            engine_.calls.append("Close");
            if (engine_.failure_ == Failure::Close) {
                throw Error("Книга занята");
            }
        }

      private:
        ScriptedEngine& engine_;
    };

    bool available_;
    Failure failure_;
    qint64 rows_;
};

using testing::RecordingOpener;

struct Case {
    const char* what;
    bool engine;
    bool available;
    Failure failure;
    int rowsWritten;
    QStringList log;
    QStringList calls;
    QStringList opened;
    bool openerFails = false;
};

const QString kMissing = ": Ошибка: Excel не обнаружен! Формирование выходного файла невозможно.";
const QString kStarting = ": Запускаем формирование файла Excel...";
const QString kTable = "/work folder/data123456.tab";
const QString kWorkbook = "/work folder/data123456.xlsx";

const Case kCases[] = {
    {"no rows written: nothing at all", true, true, Failure::None, 0, {}, {}, {}},
    {"no engine", false, false, Failure::None, 3, {kMissing}, {}, {}},
    {"engine not available", true, false, Failure::None, 3, {kMissing}, {}, {}},
    {"success",
     true,
     true,
     Failure::None,
     3,
     {kStarting, ": Файл сформирован, в нем 4 строк",
      ": Открываем файл с результатами " + ShownPath("/work folder/data123456.xlsx")},
     {"OpenText " + kTable, "UsedRowCount", "SaveAs " + kWorkbook, "Close", "released"},
     {kWorkbook}},
    {"the workbook cannot be opened: the user is asked to open it",
     true,
     true,
     Failure::None,
     3,
     {kStarting, ": Файл сформирован, в нем 4 строк",
      ": Открываем файл с результатами " + ShownPath("/work folder/data123456.xlsx"),
      ": Не удалось открыть файл " + ShownPath("/work folder/data123456.xlsx") +
          ", откройте его вручную"},
     {"OpenText " + kTable, "UsedRowCount", "SaveAs " + kWorkbook, "Close", "released"},
     {kWorkbook},
     true},
    {"import fails",
     true,
     true,
     Failure::OpenText,
     3,
     {kStarting, ": Ошибка: Файл не читается"},
     {"OpenText " + kTable},
     {}},
    {"saving fails: no open line, nothing opened",
     true,
     true,
     Failure::SaveAs,
     3,
     {kStarting, ": Файл сформирован, в нем 4 строк", ": Ошибка: Диск заполнен"},
     {"OpenText " + kTable, "UsedRowCount", "SaveAs " + kWorkbook, "released"},
     {}},
    {"closing fails",
     true,
     true,
     Failure::Close,
     3,
     {kStarting, ": Файл сформирован, в нем 4 строк", ": Ошибка: Книга занята"},
     {"OpenText " + kTable, "UsedRowCount", "SaveAs " + kWorkbook, "Close", "released"},
     {}},
    {"an exception that is no error",
     true,
     true,
     Failure::OpenTextForeign,
     3,
     {kStarting, ": Ошибка: неизвестная ошибка при формировании файла Excel"},
     {"OpenText " + kTable},
     {}},
};

TEST(WorkbookConversion, LogLinesCallsAndOpeningForEveryOutcome) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ScriptedEngine engine(c.available, c.failure, c.rowsWritten + 1);
        QStringList log;
        RecordingOpener opener(!c.openerFails);
        WorkbookConversion conversion;
        conversion.engine = c.engine ? &engine : nullptr;
        conversion.opener = &opener;
        ConvertTableToWorkbook(conversion, kTable, c.rowsWritten, QLatin1Char(','),
                               [&](const QString& line) { log.append(line); });
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(engine.calls, c.calls);
        EXPECT_EQ(opener.asked, c.opened);
    }
}

TEST(WorkbookConversion, TheTableIsImportedWithItsNumberColumnsAndTheRegionalSeparator) {
    ScriptedEngine engine(true, Failure::None, 2);
    WorkbookConversion conversion;
    conversion.engine = &engine;  // no opener: nothing is shown, the line is still written
    QStringList log;
    ConvertTableToWorkbook(conversion, "/f/data-77.tab", 1, QChar(0x066B),
                           [&](const QString& line) { log.append(line); });
    ASSERT_EQ(engine.formats.size(), 1);
    // Выручка, Сотрудников, the two case counts and the five fleet columns.
    EXPECT_EQ(engine.formats[0].numberColumns,
              (QList<int>{kRevenue, kStaff, kDefendantCount, kPlaintiffCount, kCars, kLorries,
                          kCommercialVehicles, kBuses, kSpecialMachinery}));
    EXPECT_EQ(engine.formats[0].decimalSeparator, QChar(0x066B));
    EXPECT_EQ(log.last(), ": Открываем файл с результатами " + ShownPath("/f/data-77.xlsx"));
    QStringList names;
    for (const int column : engine.formats[0].numberColumns) {
        names.append(ColumnNames()[size_t(column)]);
    }
    EXPECT_EQ(names,
              (QStringList{"Выручка", "Сотрудников", "Ответчик, количество", "Истец, количество",
                           "Легковые", "Грузовые", "Коммерческие", "Автобусы", "Спецтехника"}));
}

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

}  // namespace
}  // namespace orgvizor
