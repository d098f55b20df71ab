#pragma once

// The taxpayer numbers of the companies that earlier runs wrote to their result tables, so that
// a stopped or broken-off harvest can go on without asking the service for them again.

#include <QSet>
#include <QString>
#include <functional>

namespace orgvizor {

struct ExportedInns {
    QSet<QString> inns;
    int tables = 0;  // the tables read
};

// Reads every data*.tab of the folder (which ends with its separator): the "ИНН" field of each
// complete row, found by the header. A last line without its line end (a table whose run was
// killed mid-write) does not count. A table that cannot be read is logged and left out.
ExportedInns ReadExportedInns(const QString& folder,
                              const std::function<void(const QString&)>& log);

// The INN numbers of one table; throws Error when it cannot be read.
QSet<QString> ReadTableInns(const QString& path);

}  // namespace orgvizor
