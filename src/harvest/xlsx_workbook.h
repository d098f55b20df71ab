#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

namespace orgvizor {

// How the fields of the imported text become cells. The text is read with a tab as delimiter
// and a double quote as text qualifier, in UTF-8. Every value becomes a text cell, taken
// literally (a leading "=" is no formula, a leading zero stays), except in the number columns.
struct TextImportFormat {
    // Columns, counted from 0, whose values below the header row become number cells when the
    // whole value is a number (an optional minus, digits, optionally the decimal separator and
    // more digits, at most 15 significant digits); any other value there stays text.
    QList<int> numberColumns;
    QChar decimalSeparator = QLatin1Char('.');
};

// What reading the text learnt of it.
struct ImportedText {
    qint64 usedRows = 0;  // up to the last line that has a value
    int columns = 0;      // up to the last column that has a value
    std::vector<double> widths;
};

// A tab-separated UTF-8 text made into a workbook, written with libxlsxwriter: no spreadsheet
// program is needed. Opening reads the text once to learn its rows, columns and typical value
// widths; saving reads it a second time and streams the rows into the workbook (the library's
// constant-memory mode), so a text of any length converts in bounded memory. The sheet takes
// the text file's base name; the header row is bold and frozen, an autofilter spans the used
// range, and every column is as wide as most of its values (within limits).
class XlsxTextWorkbook {
  public:
    // Throws Error (the file cannot be read, the text does not fit a sheet).
    XlsxTextWorkbook(QString textPath, TextImportFormat format);
    // The rows the sheet uses, the header row included.
    qint64 UsedRowCount() const { return text_.usedRows; }
    // Writes the workbook (.xlsx) under this path. Throws Error.
    void SaveAs(const QString& workbookPath) const;

  private:
    QString textPath_;
    TextImportFormat format_;
    ImportedText text_;
};

// The number that a value of a number column becomes, or nothing when the value stays text.
std::optional<double> NumberCellValue(std::string_view value, QChar decimalSeparator);

// The version of the libxlsxwriter the program runs with ("1.1.5").
QString LibxlsxwriterVersion();

}  // namespace orgvizor
