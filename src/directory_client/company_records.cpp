/*
 * Builds the requests for a company's additional activities, licences and SRO memberships, and
 * turns each answer into one text column. The three decoders differ only in their separator and in
 * the function that words a row; DecodeItemList does the shared work of clearing the column,
 * indexing the fields and joining the items. A row function returns an empty text to have its row
 * left out. The request bodies are prepared once and then filled with a company's id.
 */
#include "directory_client/company_records.h"

#include "common/text_helpers.h"
#include "directory_client/json_text.h"
#include "directory_client/record.h"
#include "directory_client/service_call.h"

namespace orgvizor {
namespace {

// The four pieces are pasted in as they are, so each must already be valid JSON text: an absent
// sorting or navigation is passed as the word null, and no extra fields as [].
QString RecordParams(const QString& filter, const QString& sorting, const QString& navigation,
                     const QString& extraFields) {
    return QStringLiteral("{\"Фильтр\":") + filter + QStringLiteral(",\"Сортировка\":") + sorting +
           QStringLiteral(",\"Навигация\":") + navigation + QStringLiteral(",\"ДопПоля\":") +
           extraFields + QLatin1Char('}');
}

// A value other than the two known words, an empty one included, passes through unchanged.
QString ActiveText(const QString& active) {
    if (active == QLatin1String("true")) {
        return QStringLiteral("Действует");
    }
    if (active == QLatin1String("false")) {
        return QStringLiteral("Не действует");
    }
    return active;
}

// The code is taken by position, as the row's first value, so the field index is not used. A code
// 47.11 gives "[47.11]" and a null one gives "[]"; because of the brackets the item is never
// empty, and no row is left out.
QString ActivityItem(const FieldIndex&, JsonValue row) {
    const QString code = NullToEmpty(TrimBlanks(TextForm(row[0])));
    return QLatin1Char('[') + code + QLatin1Char(']');
}

// A licence without a number is left out, and its other fields are then not looked up at all.
// Number 77, date 01.02.2020 and a first description "Text" give "77 от 01.02.2020: Text"; an
// empty date or description leaves the words around it in place.
QString LicenceItem(const FieldIndex& index, JsonValue row) {
    const QString number = CleanText(index.RequiredText(row, QStringLiteral("Номер")));
    if (number.isEmpty()) {
        return {};
    }
    const QString date = CleanText(index.RequiredText(row, QStringLiteral("ДатаВыдачи")));
    QString description = CleanText(index.RequiredText(row, QStringLiteral("Описания")));
    // The descriptions are a JSON array held as text, and an empty text is no array, so it must
    // not reach the parser.
    if (!description.isEmpty()) {
        description = FirstOfJsonArrayText(description, QStringLiteral("Описания"));
    }
    return number + QStringLiteral(" от ") + date + QStringLiteral(": ") + description;
}

// A membership without a name is left out. Otherwise the item reads like "Name с 01.02.2020:
// Действует", with the state worded by ActiveText.
QString MembershipItem(const FieldIndex& index, JsonValue row) {
    const QString name = CleanText(index.RequiredText(row, QStringLiteral("Name")));
    if (name.isEmpty()) {
        return {};
    }
    const QString since = CleanText(index.RequiredText(row, QStringLiteral("DateFrom")));
    const QString active =
        ActiveText(NullToEmpty(index.RequiredText(row, QStringLiteral("Active"))));
    return name + QStringLiteral(" с ") + since + QStringLiteral(": ") + active;
}

}  // namespace

// "a" and "b" with the separator '|' give "a|b". An empty item would still add a separator to a
// filled column, so DecodeItemList drops empty items before calling this.
void AppendItem(QString& column, const QString& item, QChar separator) {
    column = column.isEmpty() ? item : column + separator + item;
}

QString ExtraActivitiesRequestBody(const QString& companyId) {
    static const BodyAroundId kBody([](const QString& id) {
        const QString filter = RecordText({{QStringLiteral("ИдентификаторСПП"), kTypeInteger, id}});
        // Asks for page 0 with up to 100 rows; further pages are not requested.
        return EnvelopeText(methods::kExtraActivities.protocol, methods::kExtraActivities.name,
                            RecordParams(filter, QStringLiteral("null"),
                                         NavigationText(true, 100, 0), QStringLiteral("[]")));
    });
    return kBody.With(companyId);
}

QString LicencesRequestBody(const QString& companyId) {
    static const BodyAroundId kBody([](const QString& id) {
        const QString filter = RecordText({
            {QStringLiteral("ShowDecls"), kTypeBool, QStringLiteral("true")},
            {QStringLiteral("State"), kTypeText, QStringLiteral("null")},
            {QStringLiteral("id_spp"), kTypeInteger, id},
            {QStringLiteral("samples_amount"), kTypeInteger, QStringLiteral("3")},
            {QStringLiteral("with_certs"), kTypeBool, QStringLiteral("true")},
        });
        // Unlike the other two requests here, this one sends neither a sorting nor a navigation.
        return EnvelopeText(methods::kLicences.protocol, methods::kLicences.name,
                            RecordParams(filter, QStringLiteral("null"), QStringLiteral("null"),
                                         QStringLiteral("[]")));
    });
    return kBody.With(companyId);
}

QString SroRequestBody(const QString& companyId) {
    static const BodyAroundId kBody([](const QString& id) {
        const QString filter = RecordText({{QStringLiteral("SppIdMember"), kTypeInteger, id}});
        return EnvelopeText(
            methods::kSroMemberships.protocol, methods::kSroMemberships.name,
            RecordParams(filter,
                         SortingText({QStringLiteral("Active"), QStringLiteral("DateFrom")}),
                         NavigationText(true, 10, 0), QStringLiteral("[\"@Member\"]")));
    });
    return kBody.With(companyId);
}

bool DecodeItemList(const ServiceAnswer& answer, QChar separator, RowItem item, QString& column) {
    column.clear();  // every attempt starts from empty
    const ListAnswer list(answer);
    // The column has been cleared by now, so a false return leaves it empty.
    if (!list.result) {
        return false;
    }
    // The field positions belong to this answer and serve all its rows, so they are worked out
    // once, before the loop.
    const FieldIndex index(ValueOrNull(MemberOf(*list.result, "s")));
    ForEachRow(list, [&](JsonValue row) {
        const QString text = item(index, row);
        if (!text.isEmpty()) {
            AppendItem(column, text, separator);
        }
    });
    // True with an empty column means that the answer was readable but gave no items.
    return true;
}

bool DecodeExtraActivities(const ServiceAnswer& answer, QString& column) {
    return DecodeItemList(answer, QLatin1Char(','), &ActivityItem, column);
}

bool DecodeLicences(const ServiceAnswer& answer, QString& column) {
    return DecodeItemList(answer, QLatin1Char('|'), &LicenceItem, column);
}

bool DecodeSroMemberships(const ServiceAnswer& answer, QString& column) {
    return DecodeItemList(answer, QLatin1Char('|'), &MembershipItem, column);
}

}  // namespace orgvizor
