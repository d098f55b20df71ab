/*
 * Asks the service for a company's contacts and folds the answer into three comma-separated
 * columns: phones, emails and sites. The request body is prepared once and then filled with the id
 * of the company at hand. The answer is a list of groups whose records hold rows, and a row gives
 * at most one value to a column. The columns are not cleared here, so what they held before the
 * call stays in front.
 */
#include "directory_client/company_contacts.h"

#include <optional>

#include "common/error.h"
#include "common/text_helpers.h"
#include "directory_client/json_text.h"
#include "directory_client/record.h"

namespace orgvizor {
namespace {

// The first element of a field that holds a JSON array, directly or as text; empty for an
// empty or null field.
QString FirstOfArrayField(const FieldIndex& index, JsonValue row, const QString& field) {
    const QString text = NullToEmpty(index.RequiredText(row, field));
    return text.isEmpty() ? QString() : FirstOfJsonArrayText(text, field);
}

}  // namespace

QString ContactsRequestBody(const QString& companyId) {
    // The static body is set up on the first call and shared by later ones, so the lambda may
    // depend on nothing but the id it is given.
    static const BodyAroundId kBody([](const QString& id) {
        const QString filter = RecordText({
            {QStringLiteral("amount"), kTypeInteger, QStringLiteral("6")},
            {QStringLiteral("contractor"), kTypeInteger, id},
            {QStringLiteral("onlyOfficial"), kTypeBool, QStringLiteral("false")},
        });
        return EnvelopeText(methods::kContacts.protocol, methods::kContacts.name,
                            QStringLiteral("{\"Фильтр\":") + filter +
                                QStringLiteral(",\"Сортировка\":null,\"Навигация\":") +
                                NavigationText(true, 1000, 0) + QStringLiteral(",\"ДопПоля\":[]}"));
    });
    return kBody.With(companyId);
}

// With the column "one", the value "two" gives "one,two", and a second "two" changes nothing. An
// empty value adds no comma.
void AddContactValue(QString& column, const QString& value) {
    if (column.isEmpty()) {
        column = value;
    } else if (!value.isEmpty() && !column.contains(value)) {
        column += QLatin1Char(',') + value;
    }
}

bool DecodeContacts(const ServiceAnswer& answer, ContactValues& contacts) {
    const auto result = ResultOf(answer.Json());
    if (!result) {
        return false;
    }
    const auto groups = MemberOf(*result, "d");
    // A result without groups counts as a good answer that has no contacts, not as a failure.
    if (!groups) {
        return true;
    }
    // Every group is read with the field positions of the first group that has a record.
    std::optional<FieldIndex> index;
    for (const JsonValue group : AsArray(*groups).Items()) {
        const JsonValue parts = AsArray(group);
        // The record is the group's second element, so a shorter group has nothing to read.
        if (parts.Size() < 2) {
            continue;
        }
        const JsonValue record = parts[1];
        // This comes before the row check, so a group whose rows are empty can still set the
        // positions for the groups after it.
        if (!index) {
            index.emplace(ValueOrNull(MemberOf(record, "s")));
        }
        const auto rows = MemberOf(record, "d");
        if (!rows || !rows->IsArray() || rows->Empty()) {
            continue;
        }
        for (const JsonValue row : rows->Items()) {
            AddContactValue(contacts.phones,
                            FirstOfArrayField(*index, row, QStringLiteral("Phones")));
            AddContactValue(contacts.emails,
                            FirstOfArrayField(*index, row, QStringLiteral("Emails")));
            AddContactValue(contacts.sites,
                            FirstOfArrayField(*index, row, QStringLiteral("Sites")));
        }
    }
    return true;
}

void ReadCompanyContacts(ServiceCaller& caller, const QString& companyId,
                         const QString& companyName, ContactValues& contacts) {
    const QString message = QStringLiteral(": Загружаем контакты компании [") + companyName + "]";
    caller.Call(message, ContactsRequestBody(companyId), methods::kContacts,
                [&](const ServiceAnswer& answer) { DecodeContacts(answer, contacts); });
}

QString FirstSite(const QString& sites) {
    // In "one,two" the comma is at 3, so "one" is returned; a column without a comma, an empty one
    // included, is returned whole.
    const qsizetype comma = sites.indexOf(QLatin1Char(','));
    return comma < 0 ? sites : sites.left(comma);
}

}  // namespace orgvizor
