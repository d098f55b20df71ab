#pragma once

// Folders of earlier tables for the tests of the exported companies' numbers.

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

#include "harvest/company_row.h"
#include "harvest/exported_inns.h"
#include "harvest/result_table.h"

namespace orgvizor {

// A company's row as a run writes it: its card link names the number and, for an establishment
// with one, the KPP ("null" when it has none).
inline CompanyRow RowOf(const QString& inn, const QString& kpp = "null") {
    CompanyRow row;
    row[kCardLink] = "https://sbis.ru/contragents/" + inn + (kpp == "null" ? "" : "/" + kpp);
    row[kInn] = inn;
    row[kName] = QStringLiteral("ООО \"Ромашка\" ") + inn;
    return row;
}

// A table as a run writes it, with these rows.
inline void WriteTable(const QString& path, const std::vector<CompanyRow>& rows,
                       bool withFleet = false) {
    ResultTable table(path, withFleet);
    for (const CompanyRow& row : rows) {
        table.Append(row);
    }
    table.Close();
}

inline QSet<QString> Set(const QStringList& keys) {
    return {keys.begin(), keys.end()};
}

inline ExportedInns Read(const QString& folder, QStringList* logged = nullptr,
                         std::function<bool()> stopRequested = {}) {
    return ReadExportedInns(folder, {[logged](const QString& line) {
                                         if (logged != nullptr) {
                                             logged->append(line);
                                         }
                                     },
                                     std::move(stopRequested)});
}

}  // namespace orgvizor
