/*
 * Checks a call's body by working out what it should have been. Rebuild picks the reader for the
 * method, which takes the values out of the received JSON by their places and turns them into
 * texts for a template; CheckCallBody fills the template and compares the result with the raw body
 * byte for byte. Because the expected text is made from the received values, the comparison finds
 * faults of structure, order and escaping, while a badly formed value that would simply be echoed
 * needs a mismatch of its own. A value of the wrong kind becomes a placeholder, so reading goes on
 * to the end. The values read are handed back in the verdict, and sign-in bodies are masked before
 * they are quoted.
 */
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
const Json* Member(const Json* value, const char* name) {
    if (value == nullptr || !value->is_object()) {
        return nullptr;
    }
    const auto found = value->find(name);
    // The pointer leads into the received body itself, so it must not be kept longer than that
    // body.
    return found == value->end() ? nullptr : &*found;
}

const Json* Element(const Json* value, std::size_t index) {
    if (value == nullptr || !value->is_array() || index >= value->size()) {
        return nullptr;
    }
    return &(*value)[index];
}

// Meant for codes below 0x20, which is what JsonStringLiteral passes.
void AppendControlEscape(std::string& out, unsigned char c) {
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
std::string JsonStringLiteral(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        // Where char is signed, a byte of a non-ASCII letter is negative (0xD0 is -48) and would
        // pass the control character test below; as unsigned it is 208 and is copied as it is.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            AppendControlEscape(out, c);
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

// Texts that a client cannot have meant; inserted where a value of the wrong kind arrived so
// that the comparison fails and the expected text says what belonged there.
std::string Placeholder(std::string_view what) {
    return "⟨" + std::string(what) + "⟩";
}

// The placeholder also reaches the call's values: a sign-in without a login text is reported with
// the placeholder as its login.
std::string TextOrPlaceholder(const Json* value, std::string_view what) {
    return value != nullptr && value->is_string() ? value->get<std::string>() : Placeholder(what);
}

std::string WholeNumberText(const Json* value, std::string_view what) {
    // Tested first because is_number_integer also holds for unsigned numbers, and one above the
    // signed range would come out changed by the signed conversion. A number with a fraction part,
    // even 5.0, is not taken as whole and gives the placeholder.
    if (value != nullptr && value->is_number_unsigned()) {
        return std::to_string(value->get<std::uint64_t>());
    }
    if (value != nullptr && value->is_number_integer()) {
        return std::to_string(value->get<std::int64_t>());
    }
    return Placeholder(what);
}

// Looks at the shape alone, ten characters with dashes at places 4 and 7: 2024-13-45 passes,
// 2024-1-05 does not.
bool LooksLikeIsoDate(const std::string& text) {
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
std::string DateBoundText(const Json* value, std::vector<std::string>& mismatches) {
    // A null pointer means that the member is missing, which is not the same as a JSON null: the
    // missing one falls through to the placeholder.
    if (value != nullptr && value->is_null()) {
        return "null";
    }
    if (value != nullptr && value->is_string()) {
        const auto date = value->get<std::string>();
        if (!LooksLikeIsoDate(date)) {
            // Reported here because the date is echoed into the expected text just below, so the
            // comparison alone would find 05.01.2024 equal to itself.
            mismatches.push_back("body: registration date \"" + date +
                                 "\" is not in the form yyyy-mm-dd");
        }
        return JsonStringLiteral(date);
    }
    return Placeholder("date text or null");
}

// A revenue bound: null or a whole number (thousands of roubles, as entered).
std::string RevenueBoundText(const Json* value) {
    // As with dates, an explicit null is accepted and a missing member is not.
    if (value != nullptr && value->is_null()) {
        return "null";
    }
    return WholeNumberText(value, "whole number or null");
}

// A {"startValue":..,"endValue":..} pair of bounds, each as JSON text.
struct BoundsText {
    std::string start;
    std::string end;
};

BoundsText DateBounds(const Json* bounds, std::vector<std::string>& mismatches) {
    // Braces evaluate their members from left to right, so a complaint about the start date comes
    // before one about the end date.
    return {DateBoundText(Member(bounds, "startValue"), mismatches),
            DateBoundText(Member(bounds, "endValue"), mismatches)};
}

BoundsText RevenueBounds(const Json* bounds) {
    return {RevenueBoundText(Member(bounds, "startValue")),
            RevenueBoundText(Member(bounds, "endValue"))};
}

// 0 stands for no usable page: missing, not a whole number, zero or negative. The expected text
// takes its page from WholeNumberText instead, so a body with page -1 can match its template and
// still report page 0.
std::int64_t PageNumber(const Json* value) {
    return value != nullptr && value->is_number_integer() && value->get<std::int64_t>() > 0
               ? value->get<std::int64_t>()
               : 0;
}

// The two names are those by which the template refers to the bounds.
void PutBounds(BodyValues& values, BoundsText bounds, const char* startName, const char* endName) {
    values[startName] = std::move(bounds.start);
    values[endName] = std::move(bounds.end);
}

// A company identifier as sent: the card wants it negated, the contacts as it is. Either way
// the absolute value names the company, and the expected text is rebuilt from that.
std::optional<std::int64_t> CompanyIdMagnitude(const Json* value) {
    if (value == nullptr || !value->is_number_integer()) {
        return std::nullopt;
    }
    const auto id = value->get<std::int64_t>();
    // The smallest 64-bit number has no positive counterpart, so negating it would overflow.
    if (id == std::numeric_limits<std::int64_t>::min()) {
        return std::nullopt;
    }
    return id < 0 ? -id : id;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty text is found at every position, so the loop below could go on without end.
    if (from.empty()) {
        return text;
    }
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // searched text is not replaced again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// End of the JSON string token that starts at the double quote at start, or npos.
std::size_t StringTokenEnd(const std::string& text, std::size_t start) {
    // A start of npos or past the end is also answered with npos, so callers can pass on a
    // position without checking it first.
    if (start >= text.size() || text[start] != '"') {
        return std::string::npos;
    }
    for (std::size_t i = start + 1; i < text.size(); ++i) {
        // The character after a backslash is skipped, so an escaped quote does not end the token.
        // In "a\"b", quotes included, the quote at 3 is passed over, the one at 5 closes, and the
        // result is 6.
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return std::string::npos;
}

// Gives the text's size when nothing but blanks is left, so the result has to be checked before it
// is used as an index.
std::size_t SkipBlanks(const std::string& text, std::size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    return at;
}

// The password is the second value of the sign-in record's "d" list. It is hidden where it
// stands, however the client escaped it; a text where it cannot be found is withheld whole.
std::string HideSignInPassword(const std::string& text) {
    const std::string marker = R"("d":[)";
    // The marker has to stand exactly so, without blanks inside; other spacing leads to the whole
    // text being withheld. The first occurrence counts.
    const std::size_t list = text.find(marker);
    if (list == std::string::npos) {
        return "<sign-in body withheld, " + std::to_string(text.size()) + " bytes>";
    }
    // The first token is walked over, not searched for a comma, since a login may contain commas
    // and escaped quotes.
    const std::size_t loginEnd = StringTokenEnd(text, SkipBlanks(text, list + marker.size()));
    const std::size_t comma = loginEnd == std::string::npos ? loginEnd : SkipBlanks(text, loginEnd);
    if (comma == std::string::npos || comma >= text.size() || text[comma] != ',') {
        return "<sign-in body withheld, " + std::to_string(text.size()) + " bytes>";
    }
    const std::size_t passwordStart = SkipBlanks(text, comma + 1);
    const std::size_t passwordEnd = StringTokenEnd(text, passwordStart);
    if (passwordEnd == std::string::npos) {
        return "<sign-in body withheld, " + std::to_string(text.size()) + " bytes>";
    }
    // The quotes belong to the token, so new ones are written: "d":["ann","pw"] becomes
    // "d":["ann","<hidden>"].
    return text.substr(0, passwordStart) + "\"<hidden>\"" + text.substr(passwordEnd);
}

std::string MaskSecret(std::string text, std::string_view secret) {
    if (secret.empty()) {
        return text;
    }
    // Inside JSON a secret a"b is written a\"b, so the escaped form is looked for as well as the
    // plain one. The literal here is "a\"b" with its outer quotes, six characters, of which the
    // middle four are searched for.
    const std::string literal = JsonStringLiteral(secret);
    text = ReplaceAll(std::move(text), std::string_view(literal).substr(1, literal.size() - 2),
                      "<hidden>");
    return ReplaceAll(std::move(text), secret, "<hidden>");
}

// The body that should have arrived: its template in request_bodies.txt and the values to fill
// it with.
struct Rebuilt {
    // The name is a view, so it must point at text that outlives this object; the callers pass
    // string literals. templateValues holds JSON text ready to be inserted, quotes and escapes
    // included, while values holds the plain values for the caller.
    std::string_view templateName;
    BodyValues templateValues;
    CallValues values;
};

// The filter's values have no names beside them here, so the readers below depend on each value's
// place in this list.
const Json* FilterRecordValues(const Json& body) {
    return Member(Member(Member(&body, "params"), "Фильтр"), "d");
}

const Json* NavigationPage(const Json& body) {
    return Element(Member(Member(Member(&body, "params"), "Навигация"), "d"), 2);
}

std::string CompanyIdText(const std::optional<std::int64_t>& companyId) {
    return companyId ? std::to_string(*companyId) : Placeholder("company id");
}

// The login and password are taken as sent, so a wrong one does not fail the body check but is
// handed on in values. The address comes from the caller, not from the body, so a different
// address sent by the client does show up as a mismatch.
Rebuilt RebuildAuthenticate(const Json& body, std::string_view fullSignInUrl) {
    const Json* values = Member(Member(Member(&body, "params"), "data"), "d");
    Rebuilt rebuilt{"authenticate", {}, {}};
    rebuilt.values.login = TextOrPlaceholder(Element(values, 0), "login");
    rebuilt.values.password = TextOrPlaceholder(Element(values, 1), "password");
    rebuilt.templateValues = {{"login", JsonStringLiteral(rebuilt.values.login)},
                              {"password", JsonStringLiteral(rebuilt.values.password)},
                              {"fullUrl", JsonStringLiteral(fullSignInUrl)}};
    return rebuilt;
}

Rebuilt RebuildListCompany(const Json& body, std::vector<std::string>& mismatches) {
    const Json* values = FilterRecordValues(body);
    // The fifth filter value nests the two ranges: the first member of its list leads to the dates
    // and the second to the revenue, each one list deeper. Where a level is missing the pointer
    // becomes null and the bounds become placeholders.
    const Json* logic = Member(Element(values, 4), "value");
    const Json* dates = Member(Element(Member(Element(logic, 0), "value"), 0), "value");
    const Json* revenue = Member(Element(Member(Element(logic, 1), "value"), 0), "value");
    const Json* page = NavigationPage(body);

    Rebuilt rebuilt{"listCompany", {}, {}};
    // Category and region are each sent inside a list, of which the first element is read.
    rebuilt.values.categoryCode = TextOrPlaceholder(Element(Element(values, 0), 0), "category");
    rebuilt.values.regionCode = TextOrPlaceholder(Element(Element(values, 6), 0), "region");
    rebuilt.values.page = PageNumber(page);
    rebuilt.templateValues = {{"category", JsonStringLiteral(rebuilt.values.categoryCode)},
                              {"region", JsonStringLiteral(rebuilt.values.regionCode)},
                              {"page", WholeNumberText(page, "page number")}};
    PutBounds(rebuilt.templateValues, DateBounds(dates, mismatches), "dateFrom", "dateTo");
    PutBounds(rebuilt.templateValues, RevenueBounds(revenue), "revenueFrom", "revenueTo");
    return rebuilt;
}

// Looks through the filter's field descriptions, not its values, so it tells which fields the
// client declared. Entries of an unexpected shape are passed over.
bool FilterListsField(const Json& body, std::string_view name) {
    const Json* fields = Member(Member(Member(&body, "params"), "Фильтр"), "s");
    if (fields == nullptr || !fields->is_array()) {
        return false;
    }
    for (const Json& field : *fields) {
        const Json* fieldName = Member(&field, "n");
        if (fieldName != nullptr && fieldName->is_string() && *fieldName == name) {
            return true;
        }
    }
    return false;
}

Rebuilt RebuildTaxpayerSearch(const Json& body, std::vector<std::string>& mismatches) {
    Rebuilt rebuilt{"taxpayerSearch", {}, {}};
    rebuilt.values.byTaxpayerNumber = true;
    rebuilt.values.taxpayerNumber =
        TextOrPlaceholder(Element(FilterRecordValues(body), 0), "taxpayer number");
    const std::string& number = rebuilt.values.taxpayerNumber;
    // The emptiness test has to come first, because front and back need at least one character.
    // Blanks at the ends get their own mismatch since the number is echoed as sent and the
    // comparison would not notice them.
    if (!number.empty() && (std::isspace(static_cast<unsigned char>(number.front())) ||
                            std::isspace(static_cast<unsigned char>(number.back())))) {
        mismatches.push_back("body: taxpayer number \"" + number + "\" is not trimmed");
    }
    rebuilt.templateValues = {{"taxpayerNumber", JsonStringLiteral(number)}};
    return rebuilt;
}

Rebuilt RebuildActivitySearch(const Json& body, std::vector<std::string>& mismatches) {
    const Json* values = FilterRecordValues(body);
    const Json* page = NavigationPage(body);

    Rebuilt rebuilt{"activitySearch", {}, {}};
    const std::string category =
        TextOrPlaceholder(Element(Element(values, 0), 0), "minus sign and activity code");
    // The code is sent behind a minus sign; a body without it fails the comparison.
    rebuilt.values.okvedCode = category.starts_with('-') ? category.substr(1) : category;
    rebuilt.values.regionCode = TextOrPlaceholder(Element(Element(values, 1), 0), "region");
    rebuilt.values.page = PageNumber(page);
    // The minus sign is put back whether or not it was sent: "-62.01" gives the code 62.01 and
    // compares equal, while "62.01" gives the same code but is compared with "-62.01".
    rebuilt.templateValues = {{"category", JsonStringLiteral("-" + rebuilt.values.okvedCode)},
                              {"region", JsonStringLiteral(rebuilt.values.regionCode)},
                              {"page", WholeNumberText(page, "page number")}};
    // The two filter fields are present only when their filter is on.
    std::size_t position = 2;
    // An optional field moves those after it: with the date filter on, the dates are at place 2
    // and the revenue at 3; with it off, the revenue is at 2. Bounds of a filter that is off are
    // not put into templateValues at all.
    if (FilterListsField(body, "RegistrationDate")) {
        PutBounds(rebuilt.templateValues, DateBounds(Element(values, position++), mismatches),
                  "dateFrom", "dateTo");
    }
    if (FilterListsField(body, "Revenue")) {
        PutBounds(rebuilt.templateValues, RevenueBounds(Element(values, position)), "revenueFrom",
                  "revenueTo");
    }
    return rebuilt;
}

Rebuilt RebuildAddresseeList(const Json& body, std::vector<std::string>& mismatches) {
    // The taxpayer-number form is told apart by its first filter field.
    return FilterListsField(body, "Реквизиты") ? RebuildTaxpayerSearch(body, mismatches)
                                               : RebuildActivitySearch(body, mismatches);
}

Rebuilt RebuildCardRead(const Json& body) {
    Rebuilt rebuilt{"cardRead", {}, {}};
    rebuilt.values.companyId = CompanyIdMagnitude(Member(Member(&body, "params"), "ИдО"));
    // The sign is written here and not copied, so 1234 and -1234 both name company 1234 but only
    // -1234 matches the expected body.
    rebuilt.templateValues = {
        {"negatedCompanyId", rebuilt.values.companyId
                                 ? "-" + std::to_string(*rebuilt.values.companyId)
                                 : Placeholder("minus sign and company id")}};
    return rebuilt;
}

// The contacts and the optional company records: the company id stands at a fixed place of the
// filter.
Rebuilt RebuildCompanyRecord(const Json& body, std::size_t idAt, std::string_view templateName) {
    Rebuilt rebuilt{templateName, {}, {}};
    rebuilt.values.companyId = CompanyIdMagnitude(Element(FilterRecordValues(body), idAt));
    // The text has no sign, so an id sent as -1234 still names company 1234 but fails the
    // comparison with 1234.
    rebuilt.templateValues = {{"companyId", CompanyIdText(rebuilt.values.companyId)}};
    return rebuilt;
}

Rebuilt RebuildCourtCases(const Json& body) {
    Rebuilt rebuilt = RebuildCompanyRecord(body, 2, "courtCases");
    const Json* defendant = Element(FilterRecordValues(body), 4);
    // Anything but a JSON true counts as the plaintiff's side, including a missing value. The two
    // texts below are opposites, whatever pair of flags the body held.
    rebuilt.values.asDefendant =
        defendant != nullptr && defendant->is_boolean() && defendant->get<bool>();
    rebuilt.templateValues["isDefendant"] = rebuilt.values.asDefendant ? "true" : "false";
    rebuilt.templateValues["isPlaintiff"] = rebuilt.values.asDefendant ? "false" : "true";
    return rebuilt;
}

Rebuilt RebuildFleet(const Json& body) {
    Rebuilt rebuilt{"fleet", {}, {}};
    // This call has no filter: its values lie in a second "params" inside the first.
    const Json* values = Member(Member(Member(&body, "params"), "params"), "d");
    rebuilt.values.companyId = CompanyIdMagnitude(Element(values, 0));
    const Json* key = Element(values, 1);
    // The key is echoed as sent, so only its being a string is checked here.
    rebuilt.templateValues = {
        {"companyId", CompanyIdText(rebuilt.values.companyId)},
        {"sppKey", key != nullptr && key->is_string() ? JsonStringLiteral(key->get<std::string>())
                                                      : Placeholder("SPP key")}};
    return rebuilt;
}

// Gives nothing for a method that has no reader here. Complaints about single values are appended
// to mismatches along the way, ahead of any result of the comparison.
std::optional<Rebuilt> Rebuild(std::string_view method, const Json& body,
                               std::string_view fullSignInUrl,
                               std::vector<std::string>& mismatches) {
    if (method == kAuthenticateMethod) {
        return RebuildAuthenticate(body, fullSignInUrl);
    }
    if (method == kListCompanyMethod) {
        return RebuildListCompany(body, mismatches);
    }
    if (method == kAddresseeListMethod) {
        return RebuildAddresseeList(body, mismatches);
    }
    if (method == kCardReadMethod) {
        return RebuildCardRead(body);
    }
    // The number passed is the place of the company id in that method's filter, counted from 0. It
    // has to agree with the template of the same name, or a correct body is reported as wrong.
    if (method == kContactsMethod) {
        return RebuildCompanyRecord(body, 1, "contacts");
    }
    if (method == kExtraActivitiesMethod) {
        return RebuildCompanyRecord(body, 0, "extraActivities");
    }
    if (method == kLicencesMethod) {
        return RebuildCompanyRecord(body, 2, "licences");
    }
    if (method == kSroMethod) {
        return RebuildCompanyRecord(body, 0, "sro");
    }
    if (method == kCourtCasesMethod) {
        return RebuildCourtCases(body);
    }
    if (method == kFleetMethod) {
        return RebuildFleet(body);
    }
    return std::nullopt;
}

}  // namespace

BodyVerdict CheckCallBody(const BodyTemplates& bodies, std::string_view method, const Json& body,
                          const std::string& rawBody, std::string_view fullSignInUrl,
                          std::string_view secret) {
    BodyVerdict verdict;
    auto rebuilt = Rebuild(method, body, fullSignInUrl, verdict.mismatches);
    // An unknown method is returned without setting known, so the caller can tell it from a body
    // that was checked and matched.
    if (!rebuilt) {
        return verdict;
    }
    verdict.known = true;
    // Set before the comparison, so the caller gets the values read even from a body that turns
    // out not to match.
    verdict.values = std::move(rebuilt->values);
    std::string expected;
    try {
        expected = bodies.Fill(rebuilt->templateName, rebuilt->templateValues);
    } catch (const std::invalid_argument& error) {
        // The templates file and this reading of the body disagree: nothing to compare with.
        verdict.mismatches.push_back(std::string("body: no expected form: ") + error.what());
        return verdict;
    }
    // Raw text is compared, not parsed JSON, so a different order of members, spacing or escaping
    // counts as a mismatch.
    if (expected != rawBody) {
        std::string received = rawBody;
        // Both texts need masking, since the expected one was filled with the password that was
        // received. The password's place is hidden first, then any other occurrence of the
        // account's secret.
        if (method == kAuthenticateMethod) {
            // A sign-in body carries a password: the account's, or a wrong one.
            expected = MaskSecret(HideSignInPassword(expected), secret);
            received = MaskSecret(HideSignInPassword(received), secret);
        }
        verdict.mismatches.push_back("body: expected " + expected + " got " + received);
    }
    return verdict;
}

}  // namespace standin
