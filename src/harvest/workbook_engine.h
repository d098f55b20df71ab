#pragma once

// What the workbook conversion needs of a spreadsheet program: import a tab-separated UTF-8
// text, tell how many rows the first sheet uses, save the workbook as .xlsx and close it.
// One implementation writes the workbook itself (xlsx_workbook.h); a Windows build may add one
// that drives an installed Excel through its automation interface (there: the ProgID lookup,
// Workbooks.OpenText with origin 65001, UsedRange.Rows.Count, SaveAs with format 51, Close 0).

#include <QList>
#include <QString>
#include <memory>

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

// A workbook made from an imported text, open in the spreadsheet program.
class TextWorkbook {
  public:
    virtual ~TextWorkbook() = default;
    // The rows the first sheet uses, the header row included.
    virtual qint64 UsedRowCount() = 0;
    // Saves the workbook as an Open XML workbook (.xlsx) under this path. Throws Error.
    virtual void SaveAs(const QString& workbookPath) = 0;
    // Closes the workbook without saving changes. Throws Error.
    virtual void Close() = 0;
};

class WorkbookEngine {
  public:
    virtual ~WorkbookEngine() = default;
    // Whether the program can be used on this machine at all. Does not throw.
    virtual bool Available() const = 0;
    // Imports the text file into a new workbook whose first sheet holds its lines and fields.
    // Throws Error (the program cannot be started, the file cannot be read, the text does not
    // fit a sheet).
    virtual std::unique_ptr<TextWorkbook> OpenText(const QString& textPath,
                                                   const TextImportFormat& format) = 0;
};

}  // namespace orgvizor
