// Byte-for-byte check of a JSON-RPC request body: the variable values are read out of the body
// that arrived, the body is rebuilt from them by the templates of request_bodies.txt, and the
// two texts are compared. The values read also select the answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "body_templates.h"

namespace standin {

using Json = nlohmann::ordered_json;

// The variable values of one call, as far as its method has them. Codes missing from the body
// read as empty texts; such a body has already failed the comparison.
struct CallValues {
    std::string login;
    std::string password;
    std::string categoryCode;
    std::string regionCode;
    std::string okvedCode;  // without its leading minus sign
    bool byTaxpayerNumber = false;
    std::string taxpayerNumber;
    std::int64_t page = 0;
    std::optional<std::int64_t> companyId;  // positive, as in the search rows
    bool asDefendant = false;               // court cases: which side is asked for
};

struct BodyVerdict {
    bool known = false;  // false: no template for this method, nothing was checked
    CallValues values;
    std::vector<std::string> mismatches;
};

// fullSignInUrl is the sign-in page address that SAP.Authenticate must carry. secret is masked
// in mismatch texts (the account's password must not reach the log).
BodyVerdict CheckCallBody(const BodyTemplates& bodies, std::string_view method, const Json& body,
                          const std::string& rawBody, std::string_view fullSignInUrl,
                          std::string_view secret);

}  // namespace standin
