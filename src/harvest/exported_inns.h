#pragma once

// The companies that earlier runs wrote to their result tables, so that a stopped or broken-off
// harvest can go on without asking the service for them again.

#include <QSet>
#include <QString>
#include <functional>

namespace orgvizor {

struct ExportedInns {
    QSet<QString> companies;  // each row's ExportedCompanyKey, or else UnnumberedCompanyKey
    int tables = 0;           // the tables read
    int longLines = 0;        // lines left out for going over the bounds of a table's line
};

// What tells one company (a head office, a branch) from another in a table: its card link
// names the taxpayer number and, for an establishment with one, the KPP ("7700000001/770001001").
// Empty for a company without a taxpayer number, which no key tells apart from another.
QString ExportedCompanyKey(const QString& cardLink);

// What tells a company without a taxpayer number from another: its card link, which it shares
// with every such company (".../contragents/null", with its KPP when it has one), together with
// its name and address as the table holds them (TableText). Empty for a link that names a number,
// or that is no card link.
QString UnnumberedCompanyKey(const QString& cardLink, const QString& name, const QString& address);

// What the reading of earlier tables may use: the tables are the folder's, and may be anything.
struct ExportedReading {
    std::function<void(const QString&)> log;
    std::function<bool()> stopRequested;  // throws RunStopped between tables and reads once set
};

// Reads every data*.tab of the folder (which ends with its separator) that is a regular file:
// the card link of each complete row, found by the header. A last line without its line end (a
// table whose run was killed mid-write) does not count, nor does a line over the bounds of a
// row. A table that cannot be read is logged and left out. Memory stays bounded whatever the
// files hold.
ExportedInns ReadExportedInns(const QString& folder, const ExportedReading& reading);

// The companies of one table, added to `exported`; throws Error when it cannot be read.
void ReadTableCompanies(const QString& path, ExportedInns& exported,
                        const std::function<bool()>& stopRequested = {});

}  // namespace orgvizor
