/*
 * Lists the extra records a run can read for a company, as data that the caller walks in order.
 * Each descriptor ties a settings flag to a request, the columns it fills and a decoder, so the
 * walking code needs no branch per record. The decoder gets a span that starts at the descriptor's
 * column and is columnCount long, and the adapters here turn that span into what the
 * directory_client decoders take. The cardSaysNone checks use values of the company's card, so the
 * card has to be read before the list is walked.
 */
#include "harvest/optional_records.h"

#include "directory_client/company_records.h"
#include "directory_client/court_cases_fleet.h"

namespace orgvizor {
namespace {

// The decoder is a template argument, so each instance is a plain function whose address fits the
// decode pointer. It needs a columnCount of at least 1: front() of an empty span is undefined.
template <bool (*Decode)(const ServiceAnswer&, QString&)>
bool OneColumn(const ServiceAnswer& answer, std::span<QString> columns) {
    return Decode(answer, columns.front());
}

bool FleetColumns(const ServiceAnswer& answer, std::span<QString> columns) {
    return DecodeFleet(answer, columns.first<kFleetCategoryCount>());
}

// A count of "0" on the card means there are no cases to list; an empty one does not.
bool NoPlaintiffCases(const CardValues& card) {
    return card.plaintiffCount == QLatin1String("0");
}

bool NoDefendantCases(const CardValues& card) {
    return card.defendantCount == QLatin1String("0");
}

// Compared as a number, unlike the case counts: whatever FleetSizeNumber turns into zero or less
// drops the request.
bool NoVehicles(const CardValues& card) {
    return FleetSizeNumber(card.fleetSize) <= 0;
}

// The two court entries share flag, method and decoder and differ in side, column and card count.
// A company with "0" cases as plaintiff and "3" as defendant costs one court request.
const std::vector<OptionalRecord> kRecords = {
    {.on = &StoredSettings::dopOkved,
     .method = &methods::kExtraActivities,
     .body = [](const CompanyKeys& c) { return ExtraActivitiesRequestBody(c.id); },
     .logBefore = ": Загружаем доп. ОКВЭДы компании [",
     .logAfter = "]",
     .column = kExtraActivities,
     .columnCount = 1,
     .decode = &OneColumn<&DecodeExtraActivities>,
     .marksColumnsWhenOff = true},
    {.on = &StoredSettings::licenses,
     .method = &methods::kLicences,
     .body = [](const CompanyKeys& c) { return LicencesRequestBody(c.id); },
     .logBefore = ": Загружаем лицензии компании [",
     .logAfter = "]",
     .column = kLicences,
     .columnCount = 1,
     .decode = &OneColumn<&DecodeLicences>,
     .marksColumnsWhenOff = true},
    {.on = &StoredSettings::sro,
     .method = &methods::kSroMemberships,
     .body = [](const CompanyKeys& c) { return SroRequestBody(c.id); },
     .logBefore = ": Загружаем СРО компании [",
     .logAfter = "]",
     .column = kSro,
     .columnCount = 1,
     .decode = &OneColumn<&DecodeSroMemberships>,
     .marksColumnsWhenOff = true},
    {.on = &StoredSettings::courts,
     .method = &methods::kCourtCases,
     .body = [](const CompanyKeys& c) { return CourtCasesRequestBody(c.id, CourtSide::Plaintiff); },
     .logBefore = ": Загружаем дела компании [",
     .logAfter = "] как истца",
     .column = kPlaintiffCases,
     .columnCount = 1,
     .decode = &OneColumn<&DecodeCourtCases>,
     .cardSaysNone = &NoPlaintiffCases,
     .marksColumnsWhenOff = true},
    {.on = &StoredSettings::courts,
     .method = &methods::kCourtCases,
     .body = [](const CompanyKeys& c) { return CourtCasesRequestBody(c.id, CourtSide::Defendant); },
     .logBefore = ": Загружаем дела компании [",
     .logAfter = "] как ответчика",
     .column = kDefendantCases,
     .columnCount = 1,
     .decode = &OneColumn<&DecodeCourtCases>,
     .cardSaysNone = &NoDefendantCases,
     .marksColumnsWhenOff = true},
    {.on = &StoredSettings::transport,
     .method = &methods::kFleet,
     .body = [](const CompanyKeys& c) { return FleetRequestBody(c.id, c.sppKey); },
     .logBefore = ": Загружаем автопарк компании [",
     .logAfter = "]",
     .column = kCars,
     .columnCount = kFleetCategoryCount,
     .decode = &FleetColumns,
     .cardSaysNone = &NoVehicles,
     .marksColumnsWhenOff = false},
};

}  // namespace

const std::vector<OptionalRecord>& OptionalRecords() {
    return kRecords;
}

}  // namespace orgvizor
