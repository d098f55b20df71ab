#include "body_check.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "method_table.h"

namespace standin {

namespace {

// Safe navigation through a received body whose shape is not trusted: every step yields null
// when the member or element is not there.
const Json* member(const Json* value, const char* name) {
    if (value == nullptr || !value->is_object()) {
        return nullptr;
    }
    const auto found = value->find(name);
    return found == value->end() ? nullptr : &*found;
}

const Json* element(const Json* value, std::size_t index) {
    if (value == nullptr || !value->is_array() || index >= value->size()) {
        return nullptr;
    }
    return &(*value)[index];
}

void appendControlEscape(std::string& out, unsigned char c) {
    switch (c) {
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default: {
            std::array<char, 7> buffer{};
            std::snprintf(buffer.data(), buffer.size(), "\\u%04x", c);
            out += buffer.data();
        }
    }
}

// A text as a JSON string literal: double quotes around it; the double quote, the backslash
// and the control characters escaped (\b \f \n \r \t, else \u00xx); all else, non-ASCII
// included, left as it is.
std::string jsonStringLiteral(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            appendControlEscape(out, c);
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

// Texts that a client cannot have meant; inserted where a value of the wrong kind arrived so
// that the comparison fails and the expected text says what belonged there.
std::string placeholder(std::string_view what) {
    return "⟨" + std::string(what) + "⟩";
}

std::string textOrPlaceholder(const Json* value, std::string_view what) {
    return value != nullptr && value->is_string() ? value->get<std::string>() : placeholder(what);
}

std::string wholeNumberText(const Json* value, std::string_view what) {
    if (value != nullptr && value->is_number_unsigned()) {
        return std::to_string(value->get<std::uint64_t>());
    }
    if (value != nullptr && value->is_number_integer()) {
        return std::to_string(value->get<std::int64_t>());
    }
    return placeholder(what);
}

bool looksLikeIsoDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

// A registration-date bound: null, or a JSON string "yyyy-mm-dd".
std::string dateBoundText(const Json* value, std::vector<std::string>& mismatches) {
    if (value != nullptr && value->is_null()) {
        return "null";
    }
    if (value != nullptr && value->is_string()) {
        const auto date = value->get<std::string>();
        if (!looksLikeIsoDate(date)) {
            mismatches.push_back("body: registration date \"" + date +
                                 "\" is not in the form yyyy-mm-dd");
        }
        return jsonStringLiteral(date);
    }
    return placeholder("date text or null");
}

// A revenue bound: null or a whole number (thousands of roubles, as entered).
std::string revenueBoundText(const Json* value) {
    if (value != nullptr && value->is_null()) {
        return "null";
    }
    return wholeNumberText(value, "whole number or null");
}

// A {"startValue":..,"endValue":..} pair of bounds, each as JSON text.
struct BoundsText {
    std::string start;
    std::string end;
};

BoundsText dateBounds(const Json* bounds, std::vector<std::string>& mismatches) {
    return {dateBoundText(member(bounds, "startValue"), mismatches),
            dateBoundText(member(bounds, "endValue"), mismatches)};
}

BoundsText revenueBounds(const Json* bounds) {
    return {revenueBoundText(member(bounds, "startValue")),
            revenueBoundText(member(bounds, "endValue"))};
}

std::int64_t pageNumber(const Json* value) {
    return value != nullptr && value->is_number_integer() && value->get<std::int64_t>() > 0
               ? value->get<std::int64_t>()
               : 0;
}

void putBounds(BodyValues& values, BoundsText bounds, const char* startName, const char* endName) {
    values[startName] = std::move(bounds.start);
    values[endName] = std::move(bounds.end);
}

// A company identifier as sent: the card wants it negated, the contacts as it is. Either way
// the absolute value names the company, and the expected text is rebuilt from that.
std::optional<std::int64_t> companyIdMagnitude(const Json* value) {
    if (value == nullptr || !value->is_number_integer()) {
        return std::nullopt;
    }
    const auto id = value->get<std::int64_t>();
    if (id == std::numeric_limits<std::int64_t>::min()) {
        return std::nullopt;
    }
    return id < 0 ? -id : id;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return text;
    }
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// End of the JSON string token that starts at the double quote at start, or npos.
std::size_t stringTokenEnd(const std::string& text, std::size_t start) {
    if (start >= text.size() || text[start] != '"') {
        return std::string::npos;
    }
    for (std::size_t i = start + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return std::string::npos;
}

std::size_t skipBlanks(const std::string& text, std::size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    return at;
}

// The password is the second value of the sign-in record's "d" list. It is hidden where it
// stands, however the client escaped it; a text where it cannot be found is withheld whole.
std::string hideSignInPassword(const std::string& text) {
    const std::string marker = R"("d":[)";
    const std::size_t list = text.find(marker);
    if (list == std::string::npos) {
        return "<sign-in body withheld, " + std::to_string(text.size()) + " bytes>";
    }
    const std::size_t loginEnd = stringTokenEnd(text, skipBlanks(text, list + marker.size()));
    const std::size_t comma = loginEnd == std::string::npos ? loginEnd : skipBlanks(text, loginEnd);
    if (comma == std::string::npos || comma >= text.size() || text[comma] != ',') {
        return "<sign-in body withheld, " + std::to_string(text.size()) + " bytes>";
    }
    const std::size_t passwordStart = skipBlanks(text, comma + 1);
    const std::size_t passwordEnd = stringTokenEnd(text, passwordStart);
    if (passwordEnd == std::string::npos) {
        return "<sign-in body withheld, " + std::to_string(text.size()) + " bytes>";
    }
    return text.substr(0, passwordStart) + "\"<hidden>\"" + text.substr(passwordEnd);
}

std::string maskSecret(std::string text, std::string_view secret) {
    if (secret.empty()) {
        return text;
    }
    const std::string literal = jsonStringLiteral(secret);
    text = replaceAll(std::move(text), std::string_view(literal).substr(1, literal.size() - 2),
                      "<hidden>");
    return replaceAll(std::move(text), secret, "<hidden>");
}

// The body that should have arrived: its template in request_bodies.txt and the values to fill
// it with.
struct Rebuilt {
    std::string_view templateName;
    BodyValues templateValues;
    CallValues values;
};

const Json* filterRecordValues(const Json& body) {
    return member(member(member(&body, "params"), "Фильтр"), "d");
}

const Json* navigationPage(const Json& body) {
    return element(member(member(member(&body, "params"), "Навигация"), "d"), 2);
}

std::string companyIdText(const std::optional<std::int64_t>& companyId) {
    return companyId ? std::to_string(*companyId) : placeholder("company id");
}

Rebuilt rebuildAuthenticate(const Json& body, std::string_view fullSignInUrl) {
    const Json* values = member(member(member(&body, "params"), "data"), "d");
    Rebuilt rebuilt{"authenticate", {}, {}};
    rebuilt.values.login = textOrPlaceholder(element(values, 0), "login");
    rebuilt.values.password = textOrPlaceholder(element(values, 1), "password");
    rebuilt.templateValues = {{"login", jsonStringLiteral(rebuilt.values.login)},
                              {"password", jsonStringLiteral(rebuilt.values.password)},
                              {"fullUrl", jsonStringLiteral(fullSignInUrl)}};
    return rebuilt;
}

Rebuilt rebuildListCompany(const Json& body, std::vector<std::string>& mismatches) {
    const Json* values = filterRecordValues(body);
    const Json* logic = member(element(values, 4), "value");
    const Json* dates = member(element(member(element(logic, 0), "value"), 0), "value");
    const Json* revenue = member(element(member(element(logic, 1), "value"), 0), "value");
    const Json* page = navigationPage(body);

    Rebuilt rebuilt{"listCompany", {}, {}};
    rebuilt.values.categoryCode = textOrPlaceholder(element(element(values, 0), 0), "category");
    rebuilt.values.regionCode = textOrPlaceholder(element(element(values, 6), 0), "region");
    rebuilt.values.page = pageNumber(page);
    rebuilt.templateValues = {{"category", jsonStringLiteral(rebuilt.values.categoryCode)},
                              {"region", jsonStringLiteral(rebuilt.values.regionCode)},
                              {"page", wholeNumberText(page, "page number")}};
    putBounds(rebuilt.templateValues, dateBounds(dates, mismatches), "dateFrom", "dateTo");
    putBounds(rebuilt.templateValues, revenueBounds(revenue), "revenueFrom", "revenueTo");
    return rebuilt;
}

bool filterListsField(const Json& body, std::string_view name) {
    const Json* fields = member(member(member(&body, "params"), "Фильтр"), "s");
    if (fields == nullptr || !fields->is_array()) {
        return false;
    }
    for (const Json& field : *fields) {
        const Json* fieldName = member(&field, "n");
        if (fieldName != nullptr && fieldName->is_string() && *fieldName == name) {
            return true;
        }
    }
    return false;
}

Rebuilt rebuildTaxpayerSearch(const Json& body, std::vector<std::string>& mismatches) {
    Rebuilt rebuilt{"taxpayerSearch", {}, {}};
    rebuilt.values.byTaxpayerNumber = true;
    rebuilt.values.taxpayerNumber =
        textOrPlaceholder(element(filterRecordValues(body), 0), "taxpayer number");
    const std::string& number = rebuilt.values.taxpayerNumber;
    if (!number.empty() && (std::isspace(static_cast<unsigned char>(number.front())) ||
                            std::isspace(static_cast<unsigned char>(number.back())))) {
        mismatches.push_back("body: taxpayer number \"" + number + "\" is not trimmed");
    }
    rebuilt.templateValues = {{"taxpayerNumber", jsonStringLiteral(number)}};
    return rebuilt;
}

Rebuilt rebuildActivitySearch(const Json& body, std::vector<std::string>& mismatches) {
    const Json* values = filterRecordValues(body);
    const Json* page = navigationPage(body);

    Rebuilt rebuilt{"activitySearch", {}, {}};
    const std::string category =
        textOrPlaceholder(element(element(values, 0), 0), "minus sign and activity code");
    // The code is sent behind a minus sign; a body without it fails the comparison.
    rebuilt.values.okvedCode = category.starts_with('-') ? category.substr(1) : category;
    rebuilt.values.regionCode = textOrPlaceholder(element(element(values, 1), 0), "region");
    rebuilt.values.page = pageNumber(page);
    rebuilt.templateValues = {{"category", jsonStringLiteral("-" + rebuilt.values.okvedCode)},
                              {"region", jsonStringLiteral(rebuilt.values.regionCode)},
                              {"page", wholeNumberText(page, "page number")}};
    // The two filter fields are present only when their filter is on.
    std::size_t position = 2;
    if (filterListsField(body, "RegistrationDate")) {
        putBounds(rebuilt.templateValues, dateBounds(element(values, position++), mismatches),
                  "dateFrom", "dateTo");
    }
    if (filterListsField(body, "Revenue")) {
        putBounds(rebuilt.templateValues, revenueBounds(element(values, position)), "revenueFrom",
                  "revenueTo");
    }
    return rebuilt;
}

Rebuilt rebuildAddresseeList(const Json& body, std::vector<std::string>& mismatches) {
    // The taxpayer-number form is told apart by its first filter field.
    return filterListsField(body, "Реквизиты") ? rebuildTaxpayerSearch(body, mismatches)
                                               : rebuildActivitySearch(body, mismatches);
}

Rebuilt rebuildCardRead(const Json& body) {
    Rebuilt rebuilt{"cardRead", {}, {}};
    rebuilt.values.companyId = companyIdMagnitude(member(member(&body, "params"), "ИдО"));
    rebuilt.templateValues = {
        {"negatedCompanyId", rebuilt.values.companyId
                                 ? "-" + std::to_string(*rebuilt.values.companyId)
                                 : placeholder("minus sign and company id")}};
    return rebuilt;
}

// The contacts and the optional company records: the company id stands at a fixed place of the
// filter.
Rebuilt rebuildCompanyRecord(const Json& body, std::size_t idAt, std::string_view templateName) {
    Rebuilt rebuilt{templateName, {}, {}};
    rebuilt.values.companyId = companyIdMagnitude(element(filterRecordValues(body), idAt));
    rebuilt.templateValues = {{"companyId", companyIdText(rebuilt.values.companyId)}};
    return rebuilt;
}

Rebuilt rebuildCourtCases(const Json& body) {
    Rebuilt rebuilt = rebuildCompanyRecord(body, 2, "courtCases");
    const Json* defendant = element(filterRecordValues(body), 4);
    rebuilt.values.asDefendant =
        defendant != nullptr && defendant->is_boolean() && defendant->get<bool>();
    rebuilt.templateValues["isDefendant"] = rebuilt.values.asDefendant ? "true" : "false";
    rebuilt.templateValues["isPlaintiff"] = rebuilt.values.asDefendant ? "false" : "true";
    return rebuilt;
}

Rebuilt rebuildFleet(const Json& body) {
    Rebuilt rebuilt{"fleet", {}, {}};
    const Json* values = member(member(member(&body, "params"), "params"), "d");
    rebuilt.values.companyId = companyIdMagnitude(element(values, 0));
    const Json* key = element(values, 1);
    rebuilt.templateValues = {
        {"companyId", companyIdText(rebuilt.values.companyId)},
        {"sppKey", key != nullptr && key->is_string() ? jsonStringLiteral(key->get<std::string>())
                                                      : placeholder("SPP key")}};
    return rebuilt;
}

std::optional<Rebuilt> rebuild(std::string_view method, const Json& body,
                               std::string_view fullSignInUrl,
                               std::vector<std::string>& mismatches) {
    if (method == kAuthenticateMethod) {
        return rebuildAuthenticate(body, fullSignInUrl);
    }
    if (method == kListCompanyMethod) {
        return rebuildListCompany(body, mismatches);
    }
    if (method == kAddresseeListMethod) {
        return rebuildAddresseeList(body, mismatches);
    }
    if (method == kCardReadMethod) {
        return rebuildCardRead(body);
    }
    if (method == kContactsMethod) {
        return rebuildCompanyRecord(body, 1, "contacts");
    }
    if (method == kExtraActivitiesMethod) {
        return rebuildCompanyRecord(body, 0, "extraActivities");
    }
    if (method == kLicencesMethod) {
        return rebuildCompanyRecord(body, 2, "licences");
    }
    if (method == kSroMethod) {
        return rebuildCompanyRecord(body, 0, "sro");
    }
    if (method == kCourtCasesMethod) {
        return rebuildCourtCases(body);
    }
    if (method == kFleetMethod) {
        return rebuildFleet(body);
    }
    return std::nullopt;
}

}  // namespace

BodyVerdict checkCallBody(const BodyTemplates& bodies, std::string_view method, const Json& body,
                          const std::string& rawBody, std::string_view fullSignInUrl,
                          std::string_view secret) {
    BodyVerdict verdict;
    auto rebuilt = rebuild(method, body, fullSignInUrl, verdict.mismatches);
    if (!rebuilt) {
        return verdict;
    }
    verdict.known = true;
    verdict.values = std::move(rebuilt->values);
    std::string expected;
    try {
        expected = bodies.fill(rebuilt->templateName, rebuilt->templateValues);
    } catch (const std::invalid_argument& error) {
        // The templates file and this reading of the body disagree: nothing to compare with.
        verdict.mismatches.push_back(std::string("body: no expected form: ") + error.what());
        return verdict;
    }
    if (expected != rawBody) {
        std::string received = rawBody;
        if (method == kAuthenticateMethod) {
            // A sign-in body carries a password: the account's, or a wrong one.
            expected = maskSecret(hideSignInPassword(expected), secret);
            received = maskSecret(hideSignInPassword(received), secret);
        }
        verdict.mismatches.push_back("body: expected " + expected + " got " + received);
    }
    return verdict;
}

}  // namespace standin
