#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "common/list_entry.h"
#include "common/stored_settings.h"
#include "directory_client/company_search.h"

namespace orgvizor {

enum class HarvestMode { Categories = 0, Okved = 1, Inn = 2 };

// A region or key as a run searches it.
struct NamedCode {
    QString name;
    QString code;
};

// What a run takes from the window (or from the files the headless program reads).
struct RunInputs {
    HarvestMode mode = HarvestMode::Categories;
    std::vector<ListEntry> regionList;       // every region entry, in list order
    std::vector<ListEntry> selectedRegions;  // in list order
    std::vector<ListEntry> selectedKeys;     // of the mode's list, in list order
    QStringList innLines;                    // the taxpayer-number view's lines
    // The options as set when the run starts: the search filters and the per-company steps.
    StoredSettings options;
};

// The search filters of the options.
SearchFilters SearchFiltersOf(const StoredSettings& options);

inline const QString kNoRegion = QStringLiteral("Регион не задан");
inline const QString kNoCategory = QStringLiteral("Категория не задана");

// Selected entries as searched: names trimmed, group headers (code "0") left out, and the
// pseudo-entry `fallback` when nothing is left.
std::vector<NamedCode> SearchedEntries(const std::vector<ListEntry>& selected,
                                       const QString& fallback);

// The regions of a run: the pseudo-region alone in the taxpayer-number mode.
std::vector<NamedCode> RunRegions(const RunInputs& inputs);

// The keys of a run: the mode's selected entries, or the taxpayer numbers of the lines: each
// line split at blanks, commas and semicolons ("7705987974, 7743362620" is two numbers), empty
// pieces passed over. The pieces come as written: IsTaxpayerNumber tells which the run searches.
std::vector<NamedCode> RunKeys(const RunInputs& inputs);

// Whether a piece of the taxpayer-number list can be one: 10 digits (a company) or 12 (a person).
bool IsTaxpayerNumber(const QString& piece);

}  // namespace orgvizor
