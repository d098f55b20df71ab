#pragma once

// The result tables of several runs (a region each, a day each, a harvest gone on after a stop)
// made into one table and its workbook, one row per company.

#include <QString>
#include <QStringList>
#include <functional>

#include "common/new_file.h"
#include "harvest/workbook_conversion.h"

namespace orgvizor {

// What a merge reports to and asks.
struct TableMerging {
    std::function<void(const QString&)> log;  // messages, as a run logs them (": ...")
    // Asked between lines; once it holds, the merge ends and leaves no merged table.
    std::function<bool()> stopRequested;
    // The bytes of the tables read so far and in all (each table is read twice).
    std::function<void(qint64 done, qint64 total)> progress;
    WorkbookConversion workbook;  // how the merged workbook is shown
};

struct MergeOutcome {
    int rows = 0;                 // rows of the merged table
    int repeats = 0;              // rows left out for a later row of the same company
    bool stopped = false;         // a stop ended the merge: the merged table was removed
    bool nothingToMerge = false;  // no table gave a complete row: the merged table was removed
    QString error;  // why the merged table or its workbook was not made; empty when made
};

// The tables in the order a merge takes them, oldest first: by the time of their last change,
// then by name. Tick-count names start again at every boot, so they tell no order between days.
QStringList OldestTablesFirst(QStringList tables);

// The folder's data*.tab (the folder ends with its separator) that are regular files, oldest
// first.
QStringList FolderTables(const QString& folder);

// Writes into `merged` (a file just made, which the merge takes over) one row per company of
// `tables`, taken oldest first: a company (ExportedCompanyKey of its card link: a branch with its
// own KPP is a company of its own) that several tables hold keeps the row of the latest; a row
// without a taxpayer number in its card link is kept every time, as no key tells it apart. Only
// complete rows are taken (a last line cut off by a crash is left out, as is a line over the
// bounds of a row). The columns are joined on the headers' names: the program's columns first in
// their order, then any other in the order of its first table; a table without a column gets
// empty cells there. A table that cannot be read, or has no "Карточка компании" column, is
// logged and left out. Then the workbook is made beside the merged table, as a run makes its
// own. Never throws: the merged table is removed when it could not be written whole, when no
// table gave a row, and at a stop.
MergeOutcome MergeTables(const QStringList& tables, const NewFile& merged,
                         const TableMerging& merging);

}  // namespace orgvizor
