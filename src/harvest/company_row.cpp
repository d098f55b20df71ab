/*
 * Derives the header names, the list of numeric columns and the copying of card values from
 * kColumns, so the three agree on every column.
 */
#include "harvest/company_row.h"

namespace orgvizor {

const std::array<QString, kFleetColumnCount>& ColumnNames() {
    static const std::array<QString, kFleetColumnCount> names = [] {
        std::array<QString, kFleetColumnCount> all;
        for (size_t i = 0; i < kColumns.size(); ++i) {
            all[i] = QString::fromUtf8(kColumns[i].header);
        }
        return all;
    }();
    return names;
}

QList<int> NumberColumns() {
    QList<int> columns;
    for (const ColumnSpec& spec : kColumns) {
        if (spec.cell == CellKind::Number) {
            columns.append(spec.column);
        }
    }
    return columns;
}

void CopyCardToRow(const CardValues& card, CompanyRow& row) {
    for (const ColumnSpec& spec : kColumns) {
        // Columns with no card member keep what the row already holds, so other values may be
        // filled in before or after this call.
        if (spec.fromCard != nullptr) {
            row[spec.column] = card.*spec.fromCard;
        }
    }
}

}  // namespace orgvizor
