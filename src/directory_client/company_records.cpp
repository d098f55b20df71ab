#include "directory_client/company_records.h"

#include "common/text_helpers.h"
#include "directory_client/json_text.h"
#include "directory_client/record.h"

namespace orgvizor {
namespace {

QString RecordParams(const QString& filter, const QString& sorting, const QString& navigation,
                     const QString& extraFields) {
    return QStringLiteral("{\"Фильтр\":") + filter + QStringLiteral(",\"Сортировка\":") + sorting +
           QStringLiteral(",\"Навигация\":") + navigation + QStringLiteral(",\"ДопПоля\":") +
           extraFields + QLatin1Char('}');
}

void CallFillingColumn(ServiceCaller& caller, const QString& message, const QString& body,
                       const ServiceMethod& method, QString& column,
                       bool (*decode)(const QString&, QString&)) {
    caller.Call(message, body, method, [&](const QString& answer) { decode(answer, column); });
}

QString ActiveText(const QString& active) {
    if (active == QLatin1String("true")) {
        return QStringLiteral("Действует");
    }
    if (active == QLatin1String("false")) {
        return QStringLiteral("Не действует");
    }
    return active;
}

}  // namespace

void AppendItem(QString& column, const QString& item, QChar separator) {
    column = column.isEmpty() ? item : column + separator + item;
}

QString ExtraActivitiesRequestBody(const QString& companyId) {
    const QString filter =
        RecordText({{QStringLiteral("ИдентификаторСПП"), kTypeInteger, companyId}});
    return EnvelopeText(methods::kExtraActivities.protocol, methods::kExtraActivities.name,
                        RecordParams(filter, QStringLiteral("null"), NavigationText(true, 100, 0),
                                     QStringLiteral("[]")));
}

QString LicencesRequestBody(const QString& companyId) {
    const QString filter = RecordText({
        {QStringLiteral("ShowDecls"), kTypeBool, QStringLiteral("true")},
        {QStringLiteral("State"), kTypeText, QStringLiteral("null")},
        {QStringLiteral("id_spp"), kTypeInteger, companyId},
        {QStringLiteral("samples_amount"), kTypeInteger, QStringLiteral("3")},
        {QStringLiteral("with_certs"), kTypeBool, QStringLiteral("true")},
    });
    return EnvelopeText(
        methods::kLicences.protocol, methods::kLicences.name,
        RecordParams(filter, QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("[]")));
}

QString SroRequestBody(const QString& companyId) {
    const QString filter = RecordText({{QStringLiteral("SppIdMember"), kTypeInteger, companyId}});
    return EnvelopeText(
        methods::kSroMemberships.protocol, methods::kSroMemberships.name,
        RecordParams(filter, SortingText({QStringLiteral("Active"), QStringLiteral("DateFrom")}),
                     NavigationText(true, 10, 0), QStringLiteral("[\"@Member\"]")));
}

bool DecodeExtraActivities(const QString& answer, QString& column) {
    column.clear();  // every attempt starts from empty
    const ListAnswer list(answer);
    if (list.result == nullptr) {
        return false;
    }
    ForEachRow(list, [&](const Json& row) {
        const QString code = NullToEmpty(TrimBlanks(TextForm(row[0])));
        AppendItem(column, QLatin1Char('[') + code + QLatin1Char(']'), QLatin1Char(','));
    });
    return true;
}

bool DecodeLicences(const QString& answer, QString& column) {
    column.clear();  // every attempt starts from empty
    const ListAnswer list(answer);
    if (list.result == nullptr) {
        return false;
    }
    const FieldIndex index(ValueOrNull(MemberOf(*list.result, "s")));
    ForEachRow(list, [&](const Json& row) {
        const QString number = CleanText(index.RequiredText(row, QStringLiteral("Номер")));
        if (number.isEmpty()) {
            return;
        }
        const QString date = CleanText(index.RequiredText(row, QStringLiteral("ДатаВыдачи")));
        QString description = CleanText(index.RequiredText(row, QStringLiteral("Описания")));
        if (!description.isEmpty()) {
            description = FirstOfJsonArrayText(description, QStringLiteral("Описания"));
        }
        AppendItem(column,
                   number + QStringLiteral(" от ") + date + QStringLiteral(": ") + description,
                   QLatin1Char('|'));
    });
    return true;
}

bool DecodeSroMemberships(const QString& answer, QString& column) {
    column.clear();  // every attempt starts from empty
    const ListAnswer list(answer);
    if (list.result == nullptr) {
        return false;
    }
    const FieldIndex index(ValueOrNull(MemberOf(*list.result, "s")));
    ForEachRow(list, [&](const Json& row) {
        const QString name = CleanText(index.RequiredText(row, QStringLiteral("Name")));
        if (name.isEmpty()) {
            return;
        }
        const QString since = CleanText(index.RequiredText(row, QStringLiteral("DateFrom")));
        const QString active =
            ActiveText(NullToEmpty(index.RequiredText(row, QStringLiteral("Active"))));
        AppendItem(column, name + QStringLiteral(" с ") + since + QStringLiteral(": ") + active,
                   QLatin1Char('|'));
    });
    return true;
}

void ReadExtraActivities(ServiceCaller& caller, const QString& companyId,
                         const QString& companyName, QString& column) {
    CallFillingColumn(caller,
                      QStringLiteral(": Загружаем доп. ОКВЭДы компании [") + companyName + "]",
                      ExtraActivitiesRequestBody(companyId), methods::kExtraActivities, column,
                      &DecodeExtraActivities);
}

void ReadLicences(ServiceCaller& caller, const QString& companyId, const QString& companyName,
                  QString& column) {
    CallFillingColumn(caller, QStringLiteral(": Загружаем лицензии компании [") + companyName + "]",
                      LicencesRequestBody(companyId), methods::kLicences, column, &DecodeLicences);
}

void ReadSroMemberships(ServiceCaller& caller, const QString& companyId, const QString& companyName,
                        QString& column) {
    CallFillingColumn(caller, QStringLiteral(": Загружаем СРО компании [") + companyName + "]",
                      SroRequestBody(companyId), methods::kSroMemberships, column,
                      &DecodeSroMemberships);
}

}  // namespace orgvizor
