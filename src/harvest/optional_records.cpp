#include "harvest/optional_records.h"

#include "directory_client/company_records.h"
#include "directory_client/court_cases_fleet.h"

namespace orgvizor {
namespace {

template <bool (*Decode)(const QString&, QString&)>
bool OneColumn(const QString& answer, std::span<QString> columns) {
    return Decode(answer, columns.front());
}

bool FleetColumns(const QString& answer, std::span<QString> columns) {
    return DecodeFleet(answer, columns.first<kFleetCategoryCount>());
}

// A count of "0" on the card means there are no cases to list; an empty one does not.
bool NoPlaintiffCases(const CardValues& card) {
    return card.plaintiffCount == QLatin1String("0");
}

bool NoDefendantCases(const CardValues& card) {
    return card.defendantCount == QLatin1String("0");
}

bool NoVehicles(const CardValues& card) {
    return FleetSizeNumber(card.fleetSize) <= 0;
}

const std::vector<OptionalRecord> kRecords = {
    {&StoredSettings::dopOkved, &methods::kExtraActivities,
     [](const CompanyKeys& c) { return ExtraActivitiesRequestBody(c.id); },
     ": Загружаем доп. ОКВЭДы компании [", "]", kExtraActivities, 1,
     &OneColumn<&DecodeExtraActivities>, nullptr, true},
    {&StoredSettings::licenses, &methods::kLicences,
     [](const CompanyKeys& c) { return LicencesRequestBody(c.id); },
     ": Загружаем лицензии компании [", "]", kLicences, 1, &OneColumn<&DecodeLicences>, nullptr,
     true},
    {&StoredSettings::sro, &methods::kSroMemberships,
     [](const CompanyKeys& c) { return SroRequestBody(c.id); }, ": Загружаем СРО компании [", "]",
     kSro, 1, &OneColumn<&DecodeSroMemberships>, nullptr, true},
    {&StoredSettings::courts, &methods::kCourtCases,
     [](const CompanyKeys& c) { return CourtCasesRequestBody(c.id, CourtSide::Plaintiff); },
     ": Загружаем дела компании [", "] как истца", kPlaintiffCases, 1,
     &OneColumn<&DecodeCourtCases>, &NoPlaintiffCases, true},
    {&StoredSettings::courts, &methods::kCourtCases,
     [](const CompanyKeys& c) { return CourtCasesRequestBody(c.id, CourtSide::Defendant); },
     ": Загружаем дела компании [", "] как ответчика", kDefendantCases, 1,
     &OneColumn<&DecodeCourtCases>, &NoDefendantCases, true},
    {&StoredSettings::transport, &methods::kFleet,
     [](const CompanyKeys& c) { return FleetRequestBody(c.id, c.sppKey); },
     ": Загружаем автопарк компании [", "]", kCars, kFleetCategoryCount, &FleetColumns, &NoVehicles,
     false},
};

}  // namespace

const std::vector<OptionalRecord>& OptionalRecords() {
    return kRecords;
}

}  // namespace orgvizor
