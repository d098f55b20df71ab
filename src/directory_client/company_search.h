#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "common/list_entry.h"
#include "directory_client/record.h"
#include "directory_client/service_call.h"

namespace orgvizor {

// The search filters as JSON text pieces, built once at the start of a run.
struct FilterFragments {
    QString dateFrom = QStringLiteral("null");
    QString dateTo = QStringLiteral("null");
    QString revenueMin = QStringLiteral("null");
    QString revenueMax = QStringLiteral("null");
    bool dateFilterOn = false;
    bool revenueFilterOn = false;
};

// What the filter controls hold. A null (invalid) date is the pickers' empty state.
struct SearchFilters {
    bool filterDates = false;
    QDate dateFrom;
    QDate dateTo;
    bool filterMoney = false;
    qint64 moneyMin = 0;
    qint64 moneyMax = 0;
};

FilterFragments BuildFilterFragments(const SearchFilters& filters);

QString CategorySearchBody(const FilterFragments& filters, const QString& categoryCode,
                           const QString& regionCode, int page);
QString OkvedSearchBody(const FilterFragments& filters, const QString& okvedCode,
                        const QString& regionCode, int page);
QString InnSearchBody(const QString& inn);

// A search answer's rows, one array of values per company, with the page's field index. It
// lives as long as the answer's JSON.
struct SearchPage {
    JsonValue rows;
    FieldIndex index;
};

// Nothing when the answer has no "result" or no "d"; an error when "d" is not a list.
std::optional<SearchPage> DecodeSearchPage(const std::optional<JsonDocument>& answer);

// One company of a search page.
struct SearchRow {
    QString id;        // ИдентификаторСПП
    QString name;      // Название
    QString region;    // Регион: empty when the page has no such field, or it is null
    QString inn;       // ИНН
    QString kpp;       // КПП
    QString category;  // Категория: empty when the page has no such field
    QString address;   // Адрес: empty when the page has no such field
};

// Throws Error when the row is not a list, or the page lacks one of the fields that every search
// gives (ИдентификаторСПП, Название, ИНН, КПП).
SearchRow DecodeSearchRow(const FieldIndex& index, JsonValue row);

// The link to the company's public card.
QString CompanyCardLink(const QString& siteHost, const QString& inn, const QString& kpp);

// The group name of a region entry that a company's search row gives no region for.
QString RegionGroupName(const std::vector<QString>& regionTexts, const QString& regionName);

}  // namespace orgvizor
