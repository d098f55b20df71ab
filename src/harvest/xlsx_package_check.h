#pragma once

#include <QString>

namespace orgvizor {

// Reads a written workbook back: every part of its package must inflate to its recorded size
// and checksum, every part but the first sheet must be well-formed XML, and the first sheet must
// hold `sheetRows` rows and end with its end tag. The
// library that writes workbooks does not report failed writes of its temporary files (a full
// disk), which leaves parts cut short inside an otherwise sound package. Throws Error when the
// package is not whole, naming the workbook by `workbookPath` (where it was to go).
void CheckWorkbookPackage(const QString& path, qint64 sheetRows, const QString& workbookPath);

}  // namespace orgvizor
