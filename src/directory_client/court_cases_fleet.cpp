/*
 * Builds the requests for a company's court cases and fleet, and decodes their answers. Court
 * cases are asked for one side at a time and become a text column through the shared
 * DecodeItemList, with CaseItem wording each row. The date of a case's first stage sits in a
 * record nested as text inside the row, so it is parsed as a JSON document of its own. Fleet
 * answers fill a fixed set of counts, matched by category name.
 */
#include "directory_client/court_cases_fleet.h"

#include "common/text_helpers.h"
#include "directory_client/company_records.h"
#include "directory_client/json_text.h"
#include "directory_client/record.h"
#include "directory_client/service_call.h"

namespace orgvizor {
namespace {

// The date of a case's first stage, from the stages record held as text; empty when the text
// is not such a record. A record without a "Дата" field is an error.
QString InstanceDate(const QString& stagesText) {
    // The values taken below point into this document, so it has to stay alive until the date has
    // been copied out as text.
    const auto stages = ParseAnswer(stagesText);
    if (!stages || !stages->Root().IsObject()) {
        return {};
    }
    const auto s = MemberOf(stages->Root(), "s");
    const auto d = MemberOf(stages->Root(), "d");
    if (!s || !d || !s->IsArray() || !d->IsArray() || d->Empty()) {
        return {};
    }
    const FieldIndex index(*s);
    return NullToEmpty(index.RequiredText(AsArray((*d)[0]), QStringLiteral("Дата")));
}

// All seven fields must exist in the answer, but their values may be empty: the label then stays
// with nothing after it. The item is thus never empty, and no case is left out.
QString CaseItem(const FieldIndex& index, JsonValue row) {
    auto cleaned = [&](const char* field) {
        return CleanText(index.RequiredText(row, QString::fromUtf8(field)));
    };
    const QString date = cleaned("Дата");
    const QString type = cleaned("Тип");
    const QString number = cleaned("НомерДела");
    const QString category = cleaned("Категория");
    const QString sum = cleaned("Сумма");
    const QString status = cleaned("СтатусДела");
    const QString instanceDate = InstanceDate(cleaned("Этапы"));
    return QStringLiteral("Тип: ") + type + QStringLiteral(", Дата: ") + date +
           QStringLiteral(", Номер: ") + number + QStringLiteral(", Категория: ") + category +
           QStringLiteral(", Сумма: ") + sum + QStringLiteral(", Статус: ") + status +
           QStringLiteral(", Дата инстанции: ") + instanceDate;
}

}  // namespace

QString CourtCasesRequestBody(const QString& companyId, CourtSide side) {
    // Exactly one of the two side flags below is true, so covering both sides takes two requests.
    const bool defendant = side == CourtSide::Defendant;
    const QString filter = RecordText({
        {QStringLiteral("DateFrom"), kTypeText, QStringLiteral("null")},
        {QStringLiteral("DateTo"), kTypeText, QStringLiteral("null")},
        {QStringLiteral("FaceId"), kTypeInteger, companyId},
        {QStringLiteral("GetHeaderCounter"), kTypeBool, QStringLiteral("true")},
        {QStringLiteral("IsDefendant"), kTypeBool, defendant ? "true" : "false"},
        {QStringLiteral("IsPlaintiff"), kTypeBool, defendant ? "false" : "true"},
    });
    return EnvelopeText(methods::kCourtCases.protocol, methods::kCourtCases.name,
                        QStringLiteral("{\"Фильтр\":") + filter +
                            QStringLiteral(",\"Сортировка\":null,\"Навигация\":") +
                            NavigationText(false, 10, 0) + QStringLiteral(",\"ДопПоля\":[]}"));
}

QString FleetRequestBody(const QString& companyId, const QString& sppKey) {
    const QString params = RecordText({
        {QStringLiteral("ContractorID"), kTypeInteger, companyId},
        {QStringLiteral("SppUuid"), kTypeText, JsonString(sppKey)},
    });
    return EnvelopeText(methods::kFleet.protocol, methods::kFleet.name,
                        QStringLiteral("{\"params\":") + params + QLatin1Char('}'));
}

bool DecodeCourtCases(const ServiceAnswer& answer, QString& column) {
    return DecodeItemList(answer, QLatin1Char('|'), &CaseItem, column);
}

bool DecodeFleet(const ServiceAnswer& answer, FleetCountsView counts) {
    const ListAnswer list(answer);
    if (!list.result) {
        return false;
    }
    const FieldIndex index(ValueOrNull(MemberOf(*list.result, "s")));
    // A result without rows is a good answer: the counts stay as they were.
    if (!list.rows) {
        return true;
    }
    for (const JsonValue group : AsArray(*list.rows).Items()) {
        const QString category =
            NullToEmpty(index.RequiredText(group, QStringLiteral("CategoryName")));
        // A count's place is that of its name in kFleetCategories, so "Автобусы" sets counts[3]. A
        // category not in the table is ignored, and one listed twice keeps its last count. A null
        // counter stores an empty text over the earlier value.
        for (size_t i = 0; i < counts.size(); ++i) {
            if (category == QString::fromUtf8(kFleetCategories[i])) {
                counts[i] = NullToEmpty(index.RequiredText(group, QStringLiteral("Counter")));
            }
        }
    }
    return true;
}

// "12" gives 12, while "", "12.5" and a number too large for int all give 0, so 0 can also mean
// that the size is unknown.
int FleetSizeNumber(const QString& text) {
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? number : 0;
}

}  // namespace orgvizor
