// The request bodies exactly as the client must write them, byte for byte. Each function
// takes the variable parts already as JSON text (a quoted, escaped string, a number or null)
// and glues them between fixed pieces written out literally.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace standin {

// A text as a JSON string literal: double quotes around it; the double quote, the backslash
// and the control characters escaped (\b \f \n \r \t, else \u00xx); all else, non-ASCII
// included, left as it is.
std::string jsonStringLiteral(std::string_view text);

std::string authenticateBody(std::string_view login, std::string_view password,
                             std::string_view fullUrl);

// A {"startValue":..,"endValue":..} pair of bounds, each already JSON text.
struct BoundsText {
    std::string start;
    std::string end;
};

std::string listCompanyBody(std::string_view categoryCode, std::string_view regionCode,
                            const BoundsText& registrationDates, const BoundsText& revenue,
                            std::string_view page);

// Category holds the code with its leading minus sign already in place.
std::string okvedSearchBody(std::string_view category, std::string_view regionCode,
                            const std::optional<BoundsText>& registrationDates,
                            const std::optional<BoundsText>& revenue, std::string_view page);

std::string taxpayerSearchBody(std::string_view taxpayerNumber);

// The identifiers are JSON number texts; the card's carries the minus sign.
std::string cardReadBody(std::string_view negatedCompanyId);
std::string contactsBody(std::string_view companyId);

// The optional company records. companyId is a JSON number text, sppKey a JSON string text.
std::string extraActivitiesBody(std::string_view companyId);
std::string licencesBody(std::string_view companyId);
std::string sroBody(std::string_view companyId);
std::string courtCasesBody(std::string_view companyId, bool asDefendant);
std::string fleetBody(std::string_view companyId, std::string_view sppKey);

}  // namespace standin
