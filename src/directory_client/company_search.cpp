/*
 * Builds the three company searches (by category, by OKVED code and by INN) and reads their
 * answers. The filter controls are first turned into JSON pieces by BuildFilterFragments, which
 * the category and OKVED bodies then paste into their own layouts; the INN search takes no
 * filters. An answer goes through DecodeSearchPage, which pairs the rows with their field
 * positions, and then row by row through DecodeSearchRow. Two helpers work on the results: one
 * makes a company's card link, the other finds the group that a region belongs to.
 */
#include "directory_client/company_search.h"

#include "common/error.h"
#include "common/text_helpers.h"
#include "directory_client/json_text.h"

namespace orgvizor {
namespace {

// Page sizes sent in the navigation of each kind of search. Code that moves from page to page has
// to count in the size of its own search.
constexpr int kCategoryPageSize = 40;
constexpr int kOkvedPageSize = 30;
constexpr int kInnPageSize = 30;

// A picker's date, or null for its empty state (day number 0 or less, counted from
// 30 December 1899).
QString DateFragment(const QDate& date) {
    // 31 December 1899 is day 1 and the first date that is sent; day zero itself and anything
    // earlier become null. The quotes are part of the returned text, because null must go into the
    // JSON without them.
    static const QDate kDayZero(1899, 12, 30);
    if (!date.isValid() || kDayZero.daysTo(date) <= 0) {
        return QStringLiteral("null");
    }
    return QLatin1Char('"') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('"');
}

// Both ends are ready JSON pieces, so an open end is the word null, as in
// {"startValue":null,"endValue":500}.
QString RangeText(const QString& start, const QString& end) {
    return QStringLiteral("{\"startValue\":") + start + QStringLiteral(",\"endValue\":") + end +
           QLatin1Char('}');
}

QString SearchParams(const QString& filter, const QString& sortField, int pageSize, int page) {
    return QStringLiteral("{\"Фильтр\":") + filter + QStringLiteral(",\"Сортировка\":") +
           SortingText({sortField}) + QStringLiteral(",\"Навигация\":") +
           NavigationText(true, pageSize, page) + QStringLiteral(",\"ДопПоля\":[]}");
}

// Shared by the category and OKVED searches; the INN search sorts by another field.
const QString kRevenueSort = QStringLiteral("Выручка");

}  // namespace

// A filter that is off keeps the "null" defaults of its fragments. When the money filter is on,
// both bounds are sent as numbers, so a bound of 0 goes out as 0 and not as an open end.
FilterFragments BuildFilterFragments(const SearchFilters& filters) {
    FilterFragments f;
    f.dateFilterOn = filters.filterDates;
    f.revenueFilterOn = filters.filterMoney;
    if (filters.filterDates) {
        f.dateFrom = DateFragment(filters.dateFrom);
        f.dateTo = DateFragment(filters.dateTo);
    }
    if (filters.filterMoney) {
        f.revenueMin = QString::number(filters.moneyMin);
        f.revenueMax = QString::number(filters.moneyMax);
    }
    return f;
}

QString CategorySearchBody(const FilterFragments& filters, const QString& categoryCode,
                           const QString& regionCode, int page) {
    // Both ranges are always present here, and a filter that is off shows up as a range from null
    // to null. The on/off flags are therefore not consulted, unlike in OkvedSearchBody.
    const QString logicFilter =
        QStringLiteral(
            "{\"name\":\"AND\",\"value\":[{\"name\":\"AND\",\"value\":[{\"name\":"
            "\"RegistrationDate\",\"value\":") +
        RangeText(filters.dateFrom, filters.dateTo) +
        QStringLiteral("}]},{\"name\":\"AND\",\"value\":[{\"name\":\"Revenue\",\"value\":") +
        RangeText(filters.revenueMin, filters.revenueMax) + QStringLiteral("}]}]}");
    const QString filter = RecordText({
        {QStringLiteral("Category"), kTypeTextArray, JsonStringArray({categoryCode})},
        {QStringLiteral("CategoryExcluded"), kTypeTextArray, QStringLiteral("[]")},
        {QStringLiteral("CountryCode"), kTypeText, QStringLiteral("\"643\"")},
        {QStringLiteral("NameColumn"), kTypeText, QStringLiteral("\"Надежность\"")},
        {QStringLiteral("LogicFilter"), kTypeObject, logicFilter},
        {QStringLiteral("externalContractors"), kTypeBool, QStringLiteral("true")},
        {QStringLiteral("RegionCodes"), kTypeTextArray, JsonStringArray({regionCode})},
    });
    return EnvelopeText(methods::kListCompany.protocol, methods::kListCompany.name,
                        SearchParams(filter, kRevenueSort, kCategoryPageSize, page));
}

QString OkvedSearchBody(const FilterFragments& filters, const QString& okvedCode,
                        const QString& regionCode, int page) {
    QList<RecordField> fields{
        {QStringLiteral("Category"), kTypeTextArray,
         JsonStringArray({QLatin1Char('-') + okvedCode})},
        {QStringLiteral("Region"), kTypeTextArray, JsonStringArray({regionCode})},
    };
    // Here a range is added only when its filter is on; otherwise the field is missing from the
    // record altogether.
    if (filters.dateFilterOn) {
        fields.append({QStringLiteral("RegistrationDate"), kTypeObject,
                       RangeText(filters.dateFrom, filters.dateTo)});
    }
    if (filters.revenueFilterOn) {
        fields.append({QStringLiteral("Revenue"), kTypeObject,
                       RangeText(filters.revenueMin, filters.revenueMax)});
    }
    fields.append({
        {QStringLiteral("KeyType"), kTypeText, QStringLiteral("\"companies\"")},
        {QStringLiteral("currentTab"), kTypeText, QStringLiteral("\"companies\"")},
        {QStringLiteral("Special"), kTypeObject,
         QStringLiteral("{\"isDialog\":true,\"presto\":false,\"keyProperty\":\"ИдентификаторСПП\","
                        "\"singleSelect\":true,\"allowTabs\":[]}")},
        {QStringLiteral("showOnly"), kTypeBool, QStringLiteral("true")},
        {QStringLiteral("CheckOur"), kTypeBool, QStringLiteral("false")},
    });
    return EnvelopeText(methods::kAddresseeList.protocol, methods::kAddresseeList.name,
                        SearchParams(RecordText(fields), kRevenueSort, kOkvedPageSize, page));
}

QString InnSearchBody(const QString& inn) {
    // The INN passes through JsonString, so quotes or backslashes in it cannot break the body. The
    // page is fixed at 0, so this search reads one page of results.
    const QString filter = RecordText({
        {QStringLiteral("Реквизиты"), kTypeText, JsonString(inn)},
        {QStringLiteral("config"), kTypeObject,
         QStringLiteral(
             "{\"tabTemplateOptions\":{\"openOnClick\":true},\"countryCode\":null,"
             "\"isTablet\":false,\"keyProperty\":\"SppUuid\",\"idProperty\":\"ИдентификаторСПП\","
             "\"multiSelect\":false,\"showFolders\":true,\"excludedKeys\":[],"
             "\"recursiveSelection\":true,\"selectionType\":\"leaf\",\"isDialog\":true,"
             "\"entity\":\"companies\",\"openOnClick\":true}")},
    });
    return EnvelopeText(methods::kAddresseeList.protocol, methods::kAddresseeList.name,
                        SearchParams(filter, QStringLiteral("Релевантность"), kInnPageSize, 0));
}

std::optional<SearchPage> DecodeSearchPage(const std::optional<JsonDocument>& answer) {
    const auto result = ResultOf(answer);
    if (!result) {
        return std::nullopt;
    }
    // A missing "d" gives nothing, while an empty list gives a page without rows; callers can tell
    // the two apart.
    const auto rows = MemberOf(*result, "d");
    if (!rows) {
        return std::nullopt;
    }
    return SearchPage{AsArray(*rows), FieldIndex(ValueOrNull(MemberOf(*result, "s")))};
}

SearchRow DecodeSearchRow(const FieldIndex& index, JsonValue row) {
    // The presence check comes first because not every search returns these fields, and a missing
    // one has to give an empty text, not an error.
    auto optionalText = [&](const QString& field) {
        return index.Has(field) ? index.Text(row, field) : QString();
    };
    SearchRow company;
    company.id = index.Text(row, QStringLiteral("ИдентификаторСПП"));
    company.name = index.Text(row, QStringLiteral("Название"));
    // Of the optional fields, only the region also has a null turned into an empty text.
    company.region = NullToEmpty(optionalText(QStringLiteral("Регион")));
    company.inn = index.Text(row, QStringLiteral("ИНН"));
    // A null KPP is kept as the word "null" on purpose of the link: CompanyCardLink tests for
    // exactly that word.
    company.kpp = index.Text(row, QStringLiteral("КПП"));
    company.category = optionalText(QStringLiteral("Категория"));
    company.address = optionalText(QStringLiteral("Адрес"));
    return company;
}

QString CompanyCardLink(const QString& siteHost, const QString& inn, const QString& kpp) {
    QString link = QStringLiteral("https://") + siteHost + QStringLiteral("/contragents/") + inn;
    // INN 123 with KPP 45 ends the link in /contragents/123/45; with the KPP "null" it ends in
    // /contragents/123.
    if (kpp != QLatin1String("null")) {
        link += QLatin1Char('/') + kpp;
    }
    return link;
}

// The list is flat: a group's entry stands without indent, and its regions follow it, indented by
// six spaces. The region is found by its exact indented text, and the nearest entry above it
// without the indent is its group. An unknown region, or one with no group above it, gives an
// empty text.
QString RegionGroupName(const std::vector<QString>& regionTexts, const QString& regionName) {
    const QString indent(6, QLatin1Char(' '));
    const QString wanted = indent + regionName;
    const auto entry = std::find(regionTexts.begin(), regionTexts.end(), wanted);
    if (entry == regionTexts.end()) {
        return {};
    }
    // A reverse iterator made from an entry points at the element before it, so the walk starts
    // just above the region and moves towards the top.
    for (auto it = std::make_reverse_iterator(entry); it != regionTexts.rend(); ++it) {
        if (it->startsWith(indent)) {
            continue;
        }
        // A group "1) Centre" has its bracket at 1, so the text from 2 on is taken and trimmed to
        // "Centre". Without a bracket the entry is returned as it stands.
        const qsizetype close = it->indexOf(QLatin1Char(')'));
        return close < 0 ? *it : TrimBlanks(it->mid(close + 1));
    }
    return {};
}

}  // namespace orgvizor
