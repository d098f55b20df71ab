/*
 * Holds the constant table of callable methods and looks entries up by name. Each row ties a
 * method name to its protocol number, request path and two expected header values. The table is
 * built at compile time and is not modified, so lookups need no lock.
 */
#include "method_table.h"

#include <array>

namespace standin {

namespace {

// The header values are kept literally (not computed) so that the check of the client's own
// Base64 and transliteration does not share code with anything the client might use.
constexpr std::array kMethods{
    MethodInfo{kAuthenticateMethod, 6, kAuthServicePath, "SAP.Authenticate",
               "U0FQLkF1dGhlbnRpY2F0ZQ=="},
    MethodInfo{kListCompanyMethod, 7, kServicePath, "Contractor.ListCompany",
               "Q29udHJhY3Rvci5MaXN0Q29tcGFueQ=="},
    MethodInfo{kAddresseeListMethod, 7, kServicePath, "ContractorAddressee.List",
               "Q29udHJhY3RvckFkZHJlc3NlZS5MaXN0"},
    MethodInfo{kCardReadMethod, 6, kServicePath, "ContractorCard.Read",
               "Q29udHJhY3RvckNhcmQuUmVhZA=="},
    MethodInfo{kContactsMethod, 6, kServicePath, "Kontragent.GetGroupedPersonalisedContacts",
               "0JrQvtC90YLRgNCw0LPQtdC90YIuR2V0R3JvdXBlZFBlcnNvbmFsaXNlZENvbnRhY3Rz"},
    MethodInfo{kExtraActivitiesMethod, 6, kServicePath, "Kontragent.VidDeyatelnostiSpisok",
               "0JrQvtC90YLRgNCw0LPQtdC90YIu0JLQuNC00JTQtdGP0YLQtdC70YzQvdC+"
               "0YHRgtC40KHQv9C40YHQvtC6"},
    MethodInfo{kLicencesMethod, 6, kServicePath, "Litsenziya.GroupedSamplesList",
               "0JvQuNGG0LXQvdC30LjRjy5Hcm91cGVkU2FtcGxlc0xpc3Q="},
    MethodInfo{kSroMethod, 6, kServicePath, "MemberView.List", "TWVtYmVyVmlldy5MaXN0"},
    MethodInfo{kCourtCasesMethod, 6, kFacadePath, "CourtProcess.ContractorCourtCaseList",
               "Q291cnRQcm9jZXNzLkNvbnRyYWN0b3JDb3VydENhc2VMaXN0"},
    MethodInfo{kFleetMethod, 6, kFacadePath, "ContractorTransport.GetListGroupedByType",
               "Q29udHJhY3RvclRyYW5zcG9ydC5HZXRMaXN0R3JvdXBlZEJ5VHlwZQ=="},
};

}  // namespace

// A linear search over the rows. The returned pointer refers to the static table, so it stays
// valid for the whole run and the caller must not free it.
const MethodInfo* FindMethod(std::string_view name) {
    for (const MethodInfo& method : kMethods) {
        // Compares contents byte by byte: case counts, and a Cyrillic name matches only in the
        // same encoding as the constants in the header.
        if (method.name == name) {
            return &method;
        }
    }
    return nullptr;
}

}  // namespace standin
