// The directory service's JSON-RPC methods as the client must call them: protocol number,
// endpoint path and the values of the two method headers.
#pragma once

#include <string_view>

namespace standin {

struct MethodInfo {
    std::string_view name;
    int protocol;
    std::string_view path;                // request target, query included
    std::string_view calledMethod;        // "x-calledmethod" (Cyrillic names transliterated)
    std::string_view originalMethodName;  // "x-originalmethodname": Base64 of the UTF-8 name
};

inline constexpr std::string_view kAuthenticateMethod = "SAP.Authenticate";
inline constexpr std::string_view kListCompanyMethod = "Contractor.ListCompany";
inline constexpr std::string_view kAddresseeListMethod = "ContractorAddressee.List";
inline constexpr std::string_view kCardReadMethod = "ContractorCard.Read";
inline constexpr std::string_view kContactsMethod = "Контрагент.GetGroupedPersonalisedContacts";
inline constexpr std::string_view kExtraActivitiesMethod = "Контрагент.ВидДеятельностиСписок";
inline constexpr std::string_view kLicencesMethod = "Лицензия.GroupedSamplesList";
inline constexpr std::string_view kSroMethod = "MemberView.List";
inline constexpr std::string_view kCourtCasesMethod = "CourtProcess.ContractorCourtCaseList";
inline constexpr std::string_view kFleetMethod = "ContractorTransport.GetListGroupedByType";

inline constexpr std::string_view kServicePath = "/service/";
inline constexpr std::string_view kFacadePath = "/facade-spp/service/";
inline constexpr std::string_view kAuthServicePath = "/auth/service/?x_version=24.2113-93.1";

// Null when the service knows no method of that name.
const MethodInfo* FindMethod(std::string_view name);

}  // namespace standin
