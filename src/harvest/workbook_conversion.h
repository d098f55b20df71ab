#pragma once

#include <QString>
#include <functional>

#include "harvest/xlsx_workbook.h"

namespace orgvizor {

// Shows a finished workbook to the user (the window hands it to the desktop's default handler).
class WorkbookOpener {
  public:
    virtual ~WorkbookOpener() = default;
    // False when it could not be opened (no program on the desktop takes the file's type).
    virtual bool Open(const QString& workbookPath) = 0;
    // False when the workbook is no longer to be shown (the window closes after the run): the
    // log then names it without saying it is opened.
    virtual bool Wanted() const { return true; }
};

// What the end of a run needs, beside the table, to show the workbook it makes of it.
struct WorkbookConversion {
    WorkbookOpener* opener = nullptr;  // none: nothing is shown, as in the headless program
};

// The workbook's file name for a table's file name: every ".tab", in any case, becomes ".xlsx".
// A name without ".tab" gets ".xlsx" appended, so the workbook never replaces the table.
QString WorkbookFileName(const QString& tableFileName);

// The workbook's path for a table's path (a folder, then the file name): beside the table.
QString WorkbookPathFor(const QString& tablePath);

// The cell types of the result table: the revenue, staff, both court case counts and the five
// fleet columns are numbers with this decimal separator; everything else is text.
TextImportFormat ResultTableImportFormat(QChar decimalSeparator);

// The last step of a run that wrote rows: converts the closed table at `tablePath` (folder with
// its trailing separator, then the file name) into the workbook beside it, reports the outcome
// through `log` and shows the workbook (with no opener, or one that no longer wants it, the log
// names the workbook without opening it); a workbook that cannot be shown gets a line asking the
// user to open it. Does nothing when no row was written. Never throws: returns the text of the
// error that left no workbook (logged already), empty when the workbook was written or none was
// due.
QString ConvertTableToWorkbook(const WorkbookConversion& conversion, const QString& tablePath,
                               int rowsWritten, QChar decimalSeparator,
                               const std::function<void(const QString&)>& log);
// The same for a table of other columns, whose number columns `format` names.
QString ConvertTableToWorkbook(const WorkbookConversion& conversion, const QString& tablePath,
                               int rowsWritten, const TextImportFormat& format,
                               const std::function<void(const QString&)>& log);

}  // namespace orgvizor
