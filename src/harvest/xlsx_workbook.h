#pragma once

#include <optional>
#include <string_view>

#include "harvest/workbook_engine.h"

namespace orgvizor {

// Writes the workbook itself with libxlsxwriter, needing no spreadsheet program. The import
// reads the text once to learn its rows, columns and typical value widths; saving reads it a
// second time and streams the rows into the workbook (the library's constant-memory mode), so a
// text of any length converts in bounded memory. The sheet takes the text file's base name; the
// header row is bold and frozen, an autofilter spans the used range, and every column is as
// wide as most of its values (within limits).
class XlsxWorkbookEngine : public WorkbookEngine {
  public:
    bool Available() const override { return true; }
    std::unique_ptr<TextWorkbook> OpenText(const QString& textPath,
                                           const TextImportFormat& format) override;
};

// The number that a value of a number column becomes, or nothing when the value stays text.
std::optional<double> NumberCellValue(std::string_view value, QChar decimalSeparator);

// The version of the libxlsxwriter the program runs with ("1.1.5").
QString LibxlsxwriterVersion();

}  // namespace orgvizor
