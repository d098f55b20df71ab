// The optional records' answers: extra activity codes, licences, SRO memberships, court cases
// and the vehicle fleet. The first input byte chooses the answer, the rest is its bytes (no
// charset declared: read as UTF-8).

#include <QString>
#include <exception>

#include "directory_client/company_records.h"
#include "directory_client/court_cases_fleet.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = orgvizor::fuzz::Select(data, size, 6);
    const orgvizor::ServiceAnswer text(input.payload, {});
    QString column;
    orgvizor::FleetCounts fleet;
    try {
        switch (input.choice) {
            case 0:
                orgvizor::DecodeExtraActivities(text, column);
                break;
            case 1:
                orgvizor::DecodeLicences(text, column);
                break;
            case 2:
                orgvizor::DecodeSroMemberships(text, column);
                break;
            case 3:
                orgvizor::DecodeCourtCases(text, column);
                break;
            case 4:
                orgvizor::DecodeFleet(text, fleet);
                break;
            default:
                // The fleet size comes from the card's text.
                (void)orgvizor::FleetSizeNumber(text.Text());
                break;
        }
    } catch (const std::exception&) {
        // A failed attempt for the service call, which tries again.
    }
    return 0;
}
