// The workbook written without a spreadsheet program, read back cell by cell.

#include "harvest/xlsx_workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <clocale>
#include <cmath>
#include <string>

#include "common/error.h"
#include "harvest/result_table.h"
#include "harvest/workbook_conversion.h"
#include "support/file_size_limit.h"
#include "support/recording_opener.h"
#include "support/russian_locale.h"
#include "support/test_files.h"
#include "support/xlsx_sheet.h"

namespace orgvizor {
namespace {

using testing::ColumnLetters;
using testing::ReadFirstSheet;
using testing::ReadTestFile;
using testing::SheetCell;
using testing::WriteTestFile;
using testing::XlsxSheet;

// Every accepted value is digits with an optional minus and at most one separator that has digits
// on both sides, holding no more than 15 significant digits. Leading and trailing zeros do not
// count towards them: 1 followed by twenty zeros passes, while 1234567890123456 has 16 and stays
// text.
TEST(NumberCellValue, WholeNumbersWithTheRegionalSeparatorOnly) {
    const double kText = NAN;  // the value stays text
    const struct {
        const char* value;
        char separator;
        double number;
    } cases[] = {
        {"152,5", ',', 152.5},
        {"0", ',', 0},
        {"-12", ',', -12},
        {"007", ',', 7},
        {"1,05", ',', 1.05},
        {"0,000000000000000000001", ',', 1e-21},
        {"123456789012345", ',', 123456789012345.0},  // 15 significant digits: exact
        {"1234567890,12345", ',', 1234567890.12345},
        {"100000000000000000000", ',', 1e20},  // one significant digit
        {"1234567890123456", ',', kText},      // 16 would be rounded
        {"12345678901234567890", ',', kText},
        {"1,0000000000000001", ',', kText},
        {"152.5", ',', kText},
        {"152.5", '.', 152.5},
        {"152,5", '.', kText},
        {"1 000", ',', kText},
        {"1\xC2\xA0"
         "000",
         ',', kText},
        {"", ',', kText},
        {"-", ',', kText},
        {"1,", ',', kText},
        {",5", ',', kText},
        {"1,2,3", ',', kText},
        {"+5", ',', kText},
        {"1e5", ',', kText},
        {" 5", ',', kText},
        {"5 ", ',', kText},
        {"0x10", ',', kText},
        {"Выгрузка отключена", ',', kText},
        {"=1+2", ',', kText},
    };
    // NaN never equals anything, itself included, so a row that should stay text has to be told
    // apart with isnan before any comparison.
    for (const auto& c : cases) {
        const std::optional<double> number = NumberCellValue(c.value, QLatin1Char(c.separator));
        if (std::isnan(c.number)) {
            EXPECT_FALSE(number.has_value()) << c.value << " gave " << number.value_or(0);
        } else {
            // The assertion has to come before the dereference below; it ends the whole test at
            // the first value that gave no number.
            ASSERT_TRUE(number.has_value()) << c.value;
            // Compared exactly, with no tolerance, so the result must be the very double the
            // compiler makes of the same literal.
            EXPECT_EQ(*number, c.number) << c.value;
        }
    }
    // A separator outside ASCII, as some regional settings have it.
    EXPECT_EQ(NumberCellValue("3\xD9\xAB"
                              "5",
                              QChar(0x066B)),
              3.5);
    // The separator passed in replaces the point and is not accepted beside it, just as 152.5
    // stays text in the table when the separator is a comma.
    EXPECT_FALSE(NumberCellValue("3.5", QChar(0x066B)).has_value());
}

// What a cell of the workbook should hold.
struct Expected {
    enum class Kind { None, Text, Number };
    // None is the default on purpose: a vector of value-initialised entries then expects an empty
    // cell wherever no value is filled in.
    Kind kind = Kind::None;
    QString text;
    double number = 0;
};
Expected None() {
    return {};
}
Expected Text(const QString& text) {
    return {Expected::Kind::Text, text, 0};
}
Expected Number(double number) {
    return {Expected::Kind::Number, {}, number};
}

// Row and column count from zero, while the failure text uses the sheet's own address: row 2,
// column 1 is reported as B3. The assertions that stop early leave this function only, so the
// calling test goes on to its next cell.
void ExpectCell(const XlsxSheet& sheet, int row, int column, const Expected& expected) {
    const std::string where = (ColumnLetters(column) + QString::number(row + 1)).toStdString();
    const std::optional<SheetCell> cell = sheet.Cell(row, column);
    switch (expected.kind) {
        case Expected::Kind::None:
            // The streamed text is evaluated only when the expectation fails, which is when the
            // cell exists, so the optional is not read while empty.
            EXPECT_FALSE(cell.has_value()) << where << " holds " << cell->text.toStdString();
            // Returns instead of breaking, because the check for bold after the switch reads the
            // cell and here there is none.
            return;
        case Expected::Kind::Text:
            ASSERT_TRUE(cell.has_value()) << where;
            EXPECT_EQ(cell->kind, SheetCell::Kind::Text) << where;
            EXPECT_EQ(cell->text, expected.text) << where;
            break;
        case Expected::Kind::Number:
            ASSERT_TRUE(cell.has_value()) << where;
            EXPECT_EQ(cell->kind, SheetCell::Kind::Number)
                << where << " " << cell->text.toStdString();
            // Exact equality holds because the expected numbers are either whole or written with
            // the same decimals as the table's text.
            EXPECT_EQ(cell->number, expected.number) << where;
            break;
    }
    // Row 0 is the header, the one row expected in bold; a bold data cell fails here as much as a
    // plain header cell does.
    EXPECT_EQ(cell->bold, row == 0) << where;
}

// Values that Excel's own import would change, and where the table puts them.
struct SpecialValue {
    // The value is what goes into the table's row and the cell is what must come back from the
    // workbook; keeping them side by side lets one list drive both the writing and the checking.
    Column column;
    QString value;
    Expected cell;
};

// Longer than the 32767 characters a cell may hold, so the workbook has to cut it. It also serves
// to show how one extreme value affects the column's width.
const QString kLongText(40000, QChar(u'л'));

// The column decides as much as the value does: 0107000001 as an INN keeps its leading zero as
// text, while 007 as a staff count becomes the number 7. Twenty digits stay text even in a count
// column, since a double would round them. Double quotes come back as apostrophes in the name and
// the address but unchanged in the link.
std::vector<SpecialValue> SpecialValues(bool withFleet) {
    std::vector<SpecialValue> values = {
        {kCardLink, "https://sbis.ru/contragents/0107000001/010701001\"x",
         Text("https://sbis.ru/contragents/0107000001/010701001\"x")},
        {kName, "ООО \"Ромашка\"", Text("ООО 'Ромашка'")},
        {kLegalForm, "Д'Артаньян и К°", Text("Д'Артаньян и К°")},
        {kAddress, "=HYPERLINK(\"http://example.com\")", Text("=HYPERLINK('http://example.com')")},
        {kActivity, "=1+2", Text("=1+2")},
        {kInn, "0107000001", Text("0107000001")},
        {kHeadInn, "007700000001", Text("007700000001")},
        {kPhone, "12345678901234567890", Text("12345678901234567890")},
        {kRevenue, "152,5", Number(152.5)},
        {kStaff, "007", Number(7)},
        {kDefendantCount, "0", Number(0)},
        {kPlaintiffCount, "12345678901234567890", Text("12345678901234567890")},
        {kRegistrationDate, "01.02.2015", Text("01.02.2015")},
        {kSite, "_x0041_.ru", Text("_x0041_.ru")},
        {kEmail, " a@b.ru ", Text(" a@b.ru ")},
        {kTaxRegime, "УСН\x01", Text("УСН\x01")},
        {kLicences, "Лицензия №1; Лицензия №2", Text("Лицензия №1; Лицензия №2")},
        {kSro, kExportOff, Text(kExportOff)},
        {kHeadSurname, "Ёлкин 🌲", Text("Ёлкин 🌲")},
        {kFax, "", None()},
        {kConnected, "Да", Text("Да")},
        {kState, kLongText, Text(kLongText.left(32767))},  // more than a cell holds
    };
    // These columns exist only in the wider table, so the narrow one must not be given them. The
    // space in 1 000 keeps that value text although it stands among counts.
    if (withFleet) {
        values.insert(values.end(), {{kCars, "3", Number(3)},
                                     {kLorries, "-", Text("-")},
                                     {kCommercialVehicles, "", None()},
                                     {kBuses, "1 000", Text("1 000")},
                                     {kSpecialMachinery, "12", Number(12)}});
    }
    return values;
}

// An ordinary company, numbered from 2 on (data row k of the table).
CompanyRow GeneratedRow(int k, bool withFleet) {
    CompanyRow row;
    // The number is padded with zeros to ten digits, so row 2 gets 0000000002 in its link, and
    // likewise in its INN below.
    row[kCardLink] =
        QStringLiteral("https://sbis.ru/contragents/%1/770001001").arg(k, 10, 10, QChar(u'0'));
    row[kRegionRequested] = "Москва";
    row[kName] = QStringLiteral("ООО \"Компания №%1\"").arg(k);
    // A quarter has an exact binary form, so row 2 writes 2,25 and GeneratedCell can expect
    // precisely 2.25.
    row[kRevenue] = QString::number(k) + ",25";
    row[kStaff] = QString::number(k * 3);
    row[kAddress] = QStringLiteral("г. Москва, ул. Тверская, д. %1, офис %2").arg(k).arg(k % 40);
    row[kPhone] = QStringLiteral("+7 (495) 000-%1").arg(k, 4, 10, QChar(u'0'));
    row[kInn] = QStringLiteral("%1").arg(k, 10, 10, QChar(u'0'));
    row[kSiteEmails] = kExportOff;
    row[kState] = "Действующая";
    row[kDefendantCount] = QString::number(k % 7);
    row[kConnected] = k % 2 == 0 ? "Да" : "Нет";
    // Left empty in the narrow table, which has no such column; GeneratedCell makes the same
    // distinction.
    if (withFleet) {
        row[kCars] = QString::number(k % 5);
    }
    return row;
}

// Must be kept in step with GeneratedRow. The cases name the columns whose cell differs from the
// table's text, either by becoming a number or by having its quotes replaced; every other column
// is expected to hold the generated text itself.
Expected GeneratedCell(int k, Column column, bool withFleet) {
    switch (column) {
        case kName:
            return Text(QStringLiteral("ООО 'Компания №%1'").arg(k));
        case kRevenue:
            return Number(k + 0.25);
        case kStaff:
            return Number(k * 3);
        case kDefendantCount:
            return Number(k % 7);
        case kCars:
            return withFleet ? Number(k % 5) : None();
        default: {
            const QString value = GeneratedRow(k, withFleet)[column];
            // An empty field produces no cell at all, not a cell with empty text.
            return value.isEmpty() ? None() : Text(value);
        }
    }
}

// One table to convert: whether it has the fleet columns, and how many data rows stand below its
// header.
struct Shape {
    bool withFleet;
    int rows;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter when a
// case fails.
void PrintTo(const Shape& shape, std::ostream* os) {
    *os << (shape.withFleet ? kFleetColumnCount : kBaseColumnCount) << " columns, " << shape.rows
        << " rows";
}

class XlsxConversion : public ::testing::TestWithParam<Shape> {};

// Writes a table, converts it, then reads the package back and compares all cells, the frozen
// header, the filter range and the widths. Data row 1 carries the special values and later rows
// the generated ones, so both kinds meet in the same columns.
TEST_P(XlsxConversion, EveryCellReadsBackWithItsValueAndType) {
    const auto [withFleet, rows] = GetParam();
    const int width = withFleet ? kFleetColumnCount : kBaseColumnCount;
    QTemporaryDir dir;
    const QString tablePath = dir.filePath("data42.tab");
    {
        // The enclosing block destroys the table object before the file is read and converted
        // below.
        ResultTable table(tablePath, withFleet);
        for (int k = 1; k <= rows; ++k) {
            // Row 1 starts out blank and receives only the listed special values, so its unlisted
            // columns test that empty fields stay empty.
            CompanyRow row = k == 1 ? CompanyRow{} : GeneratedRow(k, withFleet);
            if (k == 1) {
                for (const SpecialValue& special : SpecialValues(withFleet)) {
                    row[special.column] = special.value;
                }
            }
            table.Append(row);
        }
    }
    // Kept for a comparison after the conversion, which may read the table but must not alter a
    // byte of it.
    const QByteArray tableBytes = ReadTestFile(tablePath);

    const XlsxTextWorkbook workbook(tablePath, ResultTableImportFormat(QLatin1Char(',')));
    // The header counts as a used row, so a table without data still has one.
    EXPECT_EQ(workbook.UsedRowCount(), rows + 1);
    const QString workbookPath = dir.filePath("data42.xlsx");
    workbook.SaveAs(workbookPath);
    EXPECT_EQ(ReadTestFile(tablePath), tableBytes);
    // The exact list of files also shows that saving left no temporary file beside the workbook.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"data42.tab", "data42.xlsx"}));

    const XlsxSheet sheet = ReadFirstSheet(workbookPath);
    EXPECT_EQ(sheet.name, "data42");
    ASSERT_EQ(sheet.RowCount(), rows + 1);
    for (int column = 0; column < width; ++column) {
        ExpectCell(sheet, 0, column, Text(ColumnNames()[size_t(column)]));
    }
    if (rows >= 1) {
        // Starts with None in each column; the special values then overwrite their own places, and
        // the rest must be absent from the sheet.
        std::vector<Expected> first(static_cast<size_t>(width));
        for (const SpecialValue& special : SpecialValues(withFleet)) {
            first[size_t(special.column)] = special.cell;
        }
        for (int column = 0; column < width; ++column) {
            ExpectCell(sheet, 1, column, first[size_t(column)]);
        }
    }
    for (int k = 2; k <= rows; ++k) {
        for (int column = 0; column < width; ++column) {
            // Sheet row 0 is the header and row 1 the special values, so generated row k sits at
            // the zero-based sheet row k.
            ExpectCell(sheet, k, column, GeneratedCell(k, Column(column), withFleet));
        }
    }
    // The loops above look only at columns inside the width; this catches a stray cell to the
    // right of them.
    for (const auto& row : sheet.rows) {
        EXPECT_LT(row.lastKey(), width);
    }

    EXPECT_EQ(sheet.frozenRows, 1);
    // The range covers the header and all data rows: with 300 rows it ends in row 301, and with
    // none it is the header row alone.
    EXPECT_EQ(sheet.autoFilter, "A1:" + ColumnLetters(width - 1) + QString::number(rows + 1));
    ASSERT_EQ(sheet.columnWidths.size(), width);
    for (int column = 0; column < width; ++column) {
        const double columnWidth = sheet.columnWidths.value(column);
        // Widths between 6 and 60 characters; the file adds the cell padding (under one).
        EXPECT_GE(columnWidth, 6) << column;
        // The long state text would ask for thousands of characters, so this bound shows that the
        // width is capped.
        EXPECT_LT(columnWidth, 61) << column;
        // The bold header with its filter button shows in full.
        EXPECT_GE(columnWidth, ColumnNames()[size_t(column)].size() + 2) << column;
    }
    if (rows > 20) {
        // Most addresses show in full; the one long state of the first row does not widen
        // its column.
        EXPECT_GE(sheet.columnWidths.value(kAddress),
                  GeneratedRow(rows, withFleet)[kAddress].size());
        // One value of 32767 characters stands against 299 short ones of 11, and the short ones
        // must decide the width.
        EXPECT_LT(sheet.columnWidths.value(kState), 20);
    }
    // With a single data row there are no short values to outweigh the long text, so the same
    // column must now reach the cap.
    if (rows == 1) {
        EXPECT_GE(sheet.columnWidths.value(kState), 60);
    }
}

// Each column set is tried with the header alone, with just the special row, and with enough rows
// for the width checks that need many ordinary values.
INSTANTIATE_TEST_SUITE_P(RowsAndColumns, XlsxConversion,
                         ::testing::Values(Shape{false, 0}, Shape{true, 0}, Shape{false, 1},
                                           Shape{true, 1}, Shape{false, 300}, Shape{true, 300}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so the counts are joined without spaces or
                             // punctuation.
                             return std::to_string(info.param.rows) + "Rows" +
                                    std::to_string(info.param.withFleet ? kFleetColumnCount
                                                                        : kBaseColumnCount) +
                                    "Columns";
                         });

TEST(XlsxWorkbook, BlankLinesInsideStayEmptyRowsAndBlankLinesAtTheEndAreNotUsed) {
    QTemporaryDir dir;
    const QString textPath = dir.filePath("lines.tab");
    // Six lines: two fields, a blank, two quoted empty fields, one field, then two blanks. The
    // last line with content is the fourth, so four rows are used.
    WriteTestFile(textPath, "\"a\"\t\"b\"\r\n\r\n\"\"\t\"\"\r\n\"c\"\r\n\r\n\r\n");
    const XlsxTextWorkbook workbook(textPath, TextImportFormat{});
    EXPECT_EQ(workbook.UsedRowCount(), 4);
    workbook.SaveAs(dir.filePath("lines.xlsx"));
    const XlsxSheet sheet = ReadFirstSheet(dir.filePath("lines.xlsx"));
    // Keys are zero-based rows that have cells. The line of quoted empty fields yields none,
    // exactly like the blank line before it.
    EXPECT_EQ(sheet.rows.keys(), (QList<int>{0, 3}));
    EXPECT_EQ(sheet.Cell(3, 0)->text, "c");
    // The filter is as wide as the widest line, which has two fields, although the last used row
    // has only one.
    EXPECT_EQ(sheet.autoFilter, "A1:B4");
}

TEST(XlsxWorkbook, BytesThatAreNoTextAndCharactersXmlCannotCarry) {
    QTemporaryDir dir;
    const QString textPath = dir.filePath("bytes.tab");
    // The literals are broken after the hex escapes because a following b, d or C is itself a hex
    // digit and would be taken into the escape. The NUL is added as a one-byte array, since a
    // plain C string would end there.
    WriteTestFile(textPath,
                  "\"a\xFF"
                  "b\"\t\"c\xEF\xBF\xBF"
                  "d\"\t\"max_x\"\t\"_x00e9_\"\t\"A" +
                      QByteArray(1, '\0') +
                      "B\x01\x1F"
                      "C\"\r\n");
    XlsxTextWorkbook(textPath, TextImportFormat{}).SaveAs(dir.filePath("bytes.xlsx"));
    const XlsxSheet sheet = ReadFirstSheet(dir.filePath("bytes.xlsx"));
    // The byte FF cannot occur in UTF-8, so it reads back as the replacement character and the
    // letters around it survive.
    EXPECT_EQ(sheet.Cell(0, 0)->text, QString("a") + QChar(0xFFFD) + "b");
    // These three bytes are valid UTF-8 for U+FFFF, a character XML 1.0 forbids, so it can only
    // return if the workbook stores it escaped.
    EXPECT_EQ(sheet.Cell(0, 1)->text, QString("c") + QChar(0xFFFF) + "d");
    EXPECT_EQ(sheet.Cell(0, 2)->text, "max_x");
    // Workbooks escape a character as _xHHHH_. Text that already looks that way must return
    // literally and not turn into é.
    EXPECT_EQ(sheet.Cell(0, 3)->text, "_x00e9_");
    // A NUL does not end the cell; it and the other control characters read back as they are.
    EXPECT_EQ(sheet.Cell(0, 4)->text, QString("A") + QChar(0) + "B\x01\x1F" + "C");
}

// A sheet has at most 1048576 rows and 16384 columns. Each case exceeds one limit by one and must
// fail in the constructor, before anything is saved.
TEST(XlsxWorkbook, TextBeyondTheSheetsLimitsIsAnError) {
    QTemporaryDir dir;
    const struct {
        const char* what;
        QByteArray text;
        const char* message;
    } cases[] = {
        {"1048577 lines", QByteArray("x\r\n").repeated(1048577), "больше 1048576 строк"},
        {"16385 fields", QByteArray("x\t").repeated(16384) + "x\r\n", "больше 16384 столбцов"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath("big.tab");
        WriteTestFile(path, c.text);
        try {
            const XlsxTextWorkbook workbook(path, TextImportFormat{});
            // Reached only if nothing was thrown; the failure is not fatal, so the remaining case
            // still runs.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
        }
    }
    // At the limits themselves the text fits.
    WriteTestFile(dir.filePath("wide.tab"), QByteArray("x\t").repeated(16383) + "x\r\n");
    // The line has 16383 fields ending in a tab plus a last one, 16384 in all, which is exactly
    // the limit.
    EXPECT_EQ(XlsxTextWorkbook(dir.filePath("wide.tab"), TextImportFormat{}).UsedRowCount(), 1);
}

TEST(XlsxWorkbook, SavingIntoAMissingFolderIsAnError) {
    QTemporaryDir dir;
    const QString textPath = dir.filePath("data5.tab");
    WriteTestFile(textPath, "\"a\"\r\n\"b\"\r\n");
    const XlsxTextWorkbook workbook(textPath, TextImportFormat{});
    // The folder is never created, so the text loads normally and the failure belongs to SaveAs
    // alone.
    const QString workbookPath = dir.filePath("missing/data5.xlsx");
    try {
        workbook.SaveAs(workbookPath);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(),
                  "Не удалось записать книгу " + workbookPath + ": Нет такого файла или каталога");
    }
    // Lists folders as well as files: the failed save must neither create the missing folder nor
    // leave a partial file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"data5.tab"});
}

// The process's locale for as long as it lives, as QCoreApplication sets it from the desktop's
// regional settings.
class ProcessLocale {
  public:
    // The name is copied into a string before the locale changes, because the pointer setlocale
    // returns may be overwritten by the next call.
    explicit ProcessLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        // Null means the locale is not installed, and the current one then stays in force; callers
        // must check ok() before relying on the change.
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool ok() const { return ok_; }

  private:
    std::string previous_;
    bool ok_ = false;
};

// XML Schema's number: what a spreadsheet program reads in a numeric attribute or cell value.
bool IsXmlNumber(const QString& text) {
    // Accepts a point but no comma: 1.5, .5 and 2e-3 match, 1,5 does not.
    static const QRegularExpression number(
        QStringLiteral(R"(^[-+]?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?$)"));
    return number.match(text).hasMatch();
}

// Every attribute that holds a number, and every value of a number cell, is an XML number.
// Returns how many number cells there are.
int ExpectXmlNumbers(const QByteArray& xmlPart, const char* name) {
    // Deliberately looser than IsXmlNumber, since it admits commas: 12,5 is recognised here as
    // meant for a number and then fails the strict check. A range such as A1:B4 matches neither
    // and is passed over.
    static const QRegularExpression numberLike(
        QStringLiteral(R"(^[-+]?[\d.,]*\d[\d.,]*([eE][-+]?\d+)?$)"));
    int numberCells = 0;
    bool inNumberCell = false;
    QXmlStreamReader xml(xmlPart);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            const QString value = attribute.value().toString();
            if (numberLike.match(value).hasMatch()) {
                EXPECT_TRUE(IsXmlNumber(value))
                    << name << ": " << xml.name().toString().toStdString() << " "
                    << attribute.name().toString().toStdString() << "=\"" << value.toStdString()
                    << '"';
            }
        }
        if (xml.name() == u"c") {
            const QStringView type = xml.attributes().value(QLatin1String("t"));
            // A cell without a type is numeric by default in this format. The flag lasts until the
            // next cell begins, so it applies to the value element nested inside.
            inNumberCell = type.isEmpty() || type == u"n";
        } else if (xml.name() == u"v" && inNumberCell) {
            const QString value = xml.readElementText();
            EXPECT_TRUE(IsXmlNumber(value)) << name << ": <v>" << value.toStdString();
            ++numberCells;
        }
    }
    // The loop also ends when the XML is malformed, so without this check a part cut short could
    // pass on the elements read before the break.
    EXPECT_FALSE(xml.hasError()) << name << ": " << xml.errorString().toStdString();
    return numberCells;
}

// A Russian desktop writes decimals with a comma in the C library's printf; the workbook is a
// file format and must not follow it.
TEST(XlsxWorkbook, TheSameWorkbookInEveryLocaleWithNumbersAsTheFormatWritesThem) {
    QTemporaryDir dir;
    const QString tablePath = dir.filePath("data7.tab");
    // Rows run from 2 to 40, which makes 39 data rows; with the header the sheet has 40, so the
    // same constant serves as the row count.
    constexpr int kLastRow = 40;
    {
        ResultTable table(tablePath, true);
        for (int k = 2; k <= kLastRow; ++k) {
            table.Append(GeneratedRow(k, true));
        }
    }
    // Converts the table under the given locale and returns that locale's decimal point. The
    // previous locale is back when the call ends, so all comparisons below run outside it.
    const auto convert = [&](const char* locale, const QString& folder) {
        const ProcessLocale scope(locale);
        EXPECT_TRUE(scope.ok()) << locale << " is not installed (scripts/install-deps.sh)";
        // Copied to a string, as localeconv's storage may be reused by the call made after the
        // conversion.
        const std::string decimalPoint = std::localeconv()->decimal_point;
        QDir(dir.path()).mkdir(folder);
        XlsxTextWorkbook(tablePath, ResultTableImportFormat(QLatin1Char(',')))
            .SaveAs(dir.filePath(folder + "/data7.xlsx"));
        // The locale is the process's again once the workbook is written.
        EXPECT_EQ(std::localeconv()->decimal_point, decimalPoint) << locale;
        return decimalPoint;
    };
    EXPECT_EQ(convert("C.UTF-8", "c"), ".");
    // Fatal if the comma is not in force, because two workbooks written with a point would be
    // equal and prove nothing.
    ASSERT_EQ(convert(testing::kRussianLocale, "ru"), ",");
    const QString inC = dir.filePath("c/data7.xlsx");
    const QString inRussian = dir.filePath("ru/data7.xlsx");

    const QStringList parts = testing::PackagePartNames(inC);
    EXPECT_EQ(testing::PackagePartNames(inRussian), parts);
    for (const QString& part : parts) {
        if (part != "docProps/core.xml") {  // holds the time it was made
            EXPECT_EQ(testing::PackagePart(inRussian, part), testing::PackagePart(inC, part))
                << part.toStdString();
        }
    }

    const int numberCells =
        ExpectXmlNumbers(testing::PackagePart(inRussian, "xl/worksheets/sheet1.xml"), "sheet1.xml");
    // 39 data rows with four numeric columns each give 156 cells; the count guards against a pass
    // in which no number cell was examined.
    EXPECT_EQ(numberCells, (kLastRow - 1) * 4);  // revenue, staff, defendant cases, cars
    ExpectXmlNumbers(testing::PackagePart(inRussian, "xl/styles.xml"), "styles.xml");
    const XlsxSheet sheet = ReadFirstSheet(inRussian);
    ASSERT_EQ(sheet.RowCount(), kLastRow);
    for (int k = 2; k <= kLastRow; ++k) {
        for (int column = 0; column < kFleetColumnCount; ++column) {
            // This table has no special row, so generated row 2 is at sheet row 1, one higher than
            // in the conversion test.
            ExpectCell(sheet, k - 1, column, GeneratedCell(k, Column(column), true));
        }
    }
}

// The end-of-run step on a table as a run leaves it.
class XlsxRunEnd : public ::testing::Test {
  protected:
    // Leaves a closed table of three data rows numbered 2 to 4; the object ends with this
    // function, before a test converts the file.
    void SetUp() override {
        tablePath_ = dir_.filePath("data123456.tab");
        ResultTable table(tablePath_, false);
        for (int k = 2; k <= 4; ++k) {
            table.Append(GeneratedRow(k, false));
        }
    }

    // Runs the conversion with the recording opener in place of a real one and returns the logged
    // lines in order, so tests can check both the messages and which file was asked to be opened.
    QStringList Convert() {
        QStringList log;
        WorkbookConversion conversion;
        conversion.opener = &opener_;
        ConvertTableToWorkbook(conversion, tablePath_, 3, QLatin1Char(','),
                               [&](const QString& line) { log.append(line); });
        return log;
    }

    QTemporaryDir dir_;
    QString tablePath_;
    testing::RecordingOpener opener_;
};

TEST_F(XlsxRunEnd, WorkbookBesideTheTableWithTheRowCountLine) {
    const QString folder = dir_.path() + "/";
    // The four rows reported are the header and three data rows.
    EXPECT_EQ(
        Convert(),
        (QStringList{": Запускаем формирование файла Excel...", ": Файл сформирован, в нем 4 строк",
                     ": Открываем файл с результатами " + folder + "data123456.xlsx"}));
    EXPECT_EQ(opener_.asked, QStringList{folder + "data123456.xlsx"});
    const XlsxSheet sheet = ReadFirstSheet(folder + "data123456.xlsx");
    EXPECT_EQ(sheet.RowCount(), 4);
    // Sheet row 3 holds the last generated row, number 4, whose revenue was written as 4,25.
    EXPECT_EQ(sheet.Cell(3, kRevenue)->number, 4.25);
}

TEST_F(XlsxRunEnd, FailedSaveLeavesTheTableAndNoWorkbook) {
    const QByteArray tableBytes = ReadTestFile(tablePath_);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("data123456.xlsx"));  // the name is taken by a folder
    const QStringList log = Convert();
    ASSERT_EQ(log.size(), 3);
    // The row count is logged before saving is attempted, so it appears even though the save then
    // fails.
    EXPECT_EQ(log[1], ": Файл сформирован, в нем 4 строк");
    EXPECT_EQ(log[2], ": Ошибка: Не удалось сохранить книгу " + dir_.path() +
                          "/data123456.xlsx: Файл существует");
    EXPECT_TRUE(opener_.asked.isEmpty());
    EXPECT_EQ(ReadTestFile(tablePath_), tableBytes);
    // Only files are listed, which leaves out the folder occupying the workbook's name; a leftover
    // temporary file would show.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"data123456.tab"});
}

// The descriptors the process holds now.
int OpenDescriptors() {
    // Each entry under /proc/self/fd is one open descriptor. Listing the folder opens one of its
    // own, but it does so in both counts and cancels out when they are compared.
    return int(QDir("/proc/self/fd")
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// A workbook that fails on a full disk leaves nothing open behind it: the library's removed
// temporary files would keep their space, and the run's log, written next, would fail too.
TEST(XlsxFullDisk, AFailedWorkbookLeavesNoFileOpenAndNothingBehind) {
    QTemporaryDir dir;
    const QString tablePath = dir.filePath("data7.tab");
    {
        ResultTable table(tablePath, true);
        for (int k = 0; k < 3000; ++k) {
            table.Append(GeneratedRow(k, true));
        }
    }
    const qint64 tableSize = QFileInfo(tablePath).size();
    // Taken after the table object is gone, so its file does not distort the baseline.
    const int before = OpenDescriptors();
    QString error;
    {
        // Room for the table's size again, not for the sheet's data, the package and its parts.
        const testing::FileSizeLimit disk(rlim_t(tableSize / 2));
        // Built outside the try block because reading the table is expected to succeed under the
        // limit; only saving may fail. The block then destroys the workbook and the limit before
        // descriptors are counted again.
        const XlsxTextWorkbook workbook(tablePath, ResultTableImportFormat(QLatin1Char(',')));
        try {
            workbook.SaveAs(dir.filePath("data7.xlsx"));
        } catch (const Error& e) {
            error = e.text();
        }
    }
    // The library's files are written on, or the package is found cut short.
    EXPECT_TRUE(error.startsWith("Не удалось записать книгу " + dir.filePath("data7.xlsx")) ||
                error == "Книга " + dir.filePath("data7.xlsx") + " записана не полностью")
        << error.toStdString();
    EXPECT_EQ(OpenDescriptors(), before) << error.toStdString();
    // Hidden and system entries are included so that a temporary file with a leading dot would be
    // noticed too.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"data7.tab"});
}

TEST_F(XlsxRunEnd, MissingTableIsLoggedAsAnError) {
    QFile::remove(tablePath_);
    const QStringList log = Convert();
    // Just the starting line and the error: without a table, no row count is reported and nothing
    // is opened.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1], ": Ошибка: Не удалось открыть файл " + tablePath_ +
                          ": Нет такого файла или каталога");
    EXPECT_TRUE(opener_.asked.isEmpty());
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace orgvizor
