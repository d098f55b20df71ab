/*
 * Turns the run's inputs into the regions and keys to search, each a name for display with a code.
 * List selections go through SearchedEntries, while taxpayer numbers are split out of free text.
 */
#include "harvest/run_options.h"

#include <QRegularExpression>

#include "common/text_helpers.h"

namespace orgvizor {

std::vector<NamedCode> SearchedEntries(const std::vector<ListEntry>& selected,
                                       const QString& fallback) {
    std::vector<NamedCode> entries;
    for (const ListEntry& entry : selected) {
        if (entry.code != kNeverSearchedCode) {
            entries.push_back({TrimBlanks(entry.text), entry.code});
        }
    }
    if (entries.empty()) {
        // The empty code marks an entry that names no real region or key; it also keeps the list
        // from being empty, so a loop over it runs once.
        entries.push_back({fallback, QString()});
    }
    return entries;
}

SearchFilters SearchFiltersOf(const StoredSettings& o) {
    return {o.filterDates, o.dateFrom, o.dateTo, o.filterMoney, o.moneyFrom, o.moneyTo};
}

std::vector<NamedCode> RunRegions(const RunInputs& inputs) {
    // Selected regions are ignored here, so a number is not searched again for each of them.
    if (inputs.mode == HarvestMode::Inn) {
        return {{kNoRegion, QString()}};
    }
    return SearchedEntries(inputs.selectedRegions, kNoRegion);
}

std::vector<NamedCode> RunKeys(const RunInputs& inputs) {
    if (inputs.mode != HarvestMode::Inn) {
        return SearchedEntries(inputs.selectedKeys, kNoCategory);
    }
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    std::vector<NamedCode> keys;
    for (const QString& line : inputs.innLines) {
        for (const QString& piece : line.split(separators, Qt::SkipEmptyParts)) {
            // The number serves as both name and code.
            keys.push_back({piece, piece});
        }
    }
    return keys;
}

bool IsTaxpayerNumber(const QString& piece) {
    static const QRegularExpression number(QStringLiteral("^([0-9]{10}|[0-9]{12})$"));
    return number.match(piece).hasMatch();
}

}  // namespace orgvizor
