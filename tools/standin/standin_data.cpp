/*
 * Turns a JSON data file into a StandinData value and, as a separate later step, writes the site
 * server's port into it. Loading parses the whole text first, then hands its parts to small
 * readers that check the shape and copy the values out. The first problem found throws, so a
 * caller gets either a complete value or an exception. The readers pass a "where" text such as
 * companies[2] down to the helpers, which lets a message point at the entry to correct.
 * SubstituteSitePort edits loaded data in place, so it has to run after LoadStandinData and before
 * the contacts and pages are used.
 */
#include "standin_data.h"

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace standin {

namespace {

// The noreturn mark lets callers treat a failed check as the end of the path: code after it may
// rely on the check, and ParseFile needs no return after its catch block.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what);
}

// Checks presence and type only, so an empty text passes. A null counts as a wrong type here,
// while the optional readers below treat it as absent.
std::string RequiredText(const Json& object, const char* name, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        Fail(where + ": \"" + name + "\" must be a text");
    }
    return found->get<std::string>();
}

// An absent field, a null and an empty text all come back as an empty string, so callers that test
// empty() can't tell them apart.
std::string OptionalText(const Json& object, const char* name, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    if (!found->is_string()) {
        Fail(where + ": \"" + name + "\" must be a text");
    }
    return found->get<std::string>();
}

int OptionalInteger(const Json& object, const char* name, int fallback, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return fallback;
    }
    if (!found->is_number_integer()) {
        Fail(where + ": \"" + name + "\" must be a whole number");
    }
    return found->get<int>();
}

// One item that isn't a text rejects the whole list; nothing is skipped or converted.
std::vector<std::string> TextList(const Json& object, const char* name, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    if (!found->is_array()) {
        Fail(where + ": \"" + name + "\" must be a list of texts");
    }
    std::vector<std::string> texts;
    for (const Json& item : *found) {
        if (!item.is_string()) {
            Fail(where + ": \"" + name + "\" must be a list of texts");
        }
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

Json ParseFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail("cannot open data file " + path);
    }
    // The text is read in full before parsing. An empty file gives an empty string, which the
    // parser rejects, so it is reported as not being JSON.
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& error) {
        // Turns the library's exception into the same runtime_error as the other checks and adds
        // the path, which the parser doesn't know.
        Fail("data file " + path + " is not JSON: " + error.what());
    }
}

void CheckCard(const Json& card, const std::string& where) {
    if (card.is_null()) {
        return;
    }
    // The order of the tests matters: operator[] on a const Json must not be used with a key that
    // is missing, so contains has to come first.
    if (!card.is_object() || !card.contains("spp_data") || !card["spp_data"].is_object()) {
        Fail(where + ": \"card\" must be null or an object with an object \"spp_data\"");
    }
    // Absent, null, object and list are all accepted for "courts"; only the outer shape is
    // checked, not the entries of a list.
    const auto courts = card.find("courts");
    if (courts != card.end() && !courts->is_null() && !courts->is_object() && !courts->is_array()) {
        Fail(where + ": \"courts\" must be an object, a list of {subtitle, value} or null");
    }
}

void CheckContacts(const Json& contacts, const std::string& where) {
    if (contacts.is_null()) {
        return;
    }
    if (!contacts.is_array()) {
        Fail(where + ": \"contacts\" must be a list of groups");
    }
    for (const Json& group : contacts) {
        // A null group is valid data meaning no record, and it stays in the list, so the groups
        // after it keep their positions.
        if (group.is_null()) {
            continue;
        }
        if (!group.is_array()) {
            Fail(where + ": each contact group must be a list of rows or null");
        }
        for (const Json& row : group) {
            if (!row.is_object()) {
                Fail(where + ": each contact row must be an object");
            }
        }
    }
}

Company ReadCompany(const Json& entry, std::size_t index) {
    const std::string where = "companies[" + std::to_string(index) + "]";
    if (!entry.is_object() || !entry.contains("row") || !entry["row"].is_object()) {
        Fail(where + ": needs an object \"row\"");
    }
    Company company;
    company.regions = TextList(entry, "regions", where);
    company.categories = TextList(entry, "categories", where);
    company.okvedCodes = TextList(entry, "okved", where);
    company.row = entry["row"];
    // Only the presence of this field is checked; its value may have any JSON type.
    if (!company.row.contains("ИдентификаторСПП")) {
        Fail(where + ": the row needs \"ИдентификаторСПП\"");
    }
    // An absent card becomes null, the same as a card given as null, and CheckCard accepts both.
    company.card = entry.value("card", Json());
    CheckCard(company.card, where);
    company.contacts = entry.value("contacts", Json::array());
    CheckContacts(company.contacts, where);
    // Absent records become an empty object, but an explicit null is kept by value() and then
    // fails the object check. The lists inside are not checked here.
    company.records = entry.value("records", Json::object());
    if (!company.records.is_object()) {
        Fail(where + ": \"records\" must be an object of lists");
    }
    return company;
}

// Keeps "no list" apart from "empty list": absent or null gives nullopt, which stands for every
// attempt, while [] gives a present but empty vector.
std::optional<std::vector<int>> AttemptList(const Json& entry, const std::string& where) {
    const auto found = entry.find("attempts");
    if (found == entry.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_array()) {
        Fail(where + ": \"attempts\" must be a list of whole numbers");
    }
    std::vector<int> attempts;
    for (const Json& item : *found) {
        if (!item.is_number_integer()) {
            Fail(where + ": \"attempts\" must be a list of whole numbers");
        }
        attempts.push_back(item.get<int>());
    }
    return attempts;
}

Fault ReadFault(const Json& entry, std::size_t index) {
    const std::string where = "faults[" + std::to_string(index) + "]";
    if (!entry.is_object()) {
        Fail(where + ": must be an object");
    }
    Fault fault;
    fault.method = OptionalText(entry, "method", where);
    fault.path = OptionalText(entry, "path", where);
    // Equal emptiness means both are given or neither is. With "method" set and "path" absent the
    // test compares false with true and passes; with both absent it compares true with true and
    // fails. An empty text counts as not given.
    if (fault.method.empty() == fault.path.empty()) {
        Fail(where + ": needs exactly one of \"method\" and \"path\"");
    }
    fault.host = OptionalText(entry, "host", where);
    fault.bodyContains = OptionalText(entry, "body_contains", where);
    fault.attempts = AttemptList(entry, where);
    fault.kind = RequiredText(entry, "kind", where);
    if (!IsKnownFaultKind(fault.kind)) {
        Fail(where + ": unknown kind \"" + fault.kind + "\"");
    }
    fault.status = OptionalInteger(entry, "status", 500, where);
    fault.delayMs = OptionalInteger(entry, "delay_ms", 0, where);
    fault.field = OptionalText(entry, "field", where);
    // The field name is required for this one kind; for other kinds a given "field" is stored
    // without a check.
    if (fault.kind == "missing_field" && fault.field.empty()) {
        Fail(where + ": kind \"missing_field\" needs \"field\"");
    }
    return fault;
}

// An absent or null section returns the default value, whose fault list is empty. Once the section
// is present, a seed is required.
RandomFaults ReadRandomFaults(const Json& root) {
    RandomFaults random;
    const auto found = root.find("random_faults");
    if (found == root.end() || found->is_null()) {
        return random;
    }
    const std::string where = "random_faults";
    if (!found->is_object()) {
        Fail(where + ": must be an object");
    }
    const auto seed = found->find("seed");
    // The parser stores whole numbers from 0 up as unsigned, so 7 passes while -7 and 7.0 are
    // refused.
    if (seed == found->end() || !seed->is_number_unsigned()) {
        Fail(where + ": \"seed\" must be a whole number, 0 or above");
    }
    random.seed = seed->get<std::uint64_t>();
    random.methods = TextList(*found, "methods", where);
    const Json faults = found->value("faults", Json::array());
    if (!faults.is_array()) {
        Fail(where + ": \"faults\" must be a list");
    }
    double total = 0;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        const std::string at = where + ".faults[" + std::to_string(i) + "]";
        const Json& entry = faults[i];
        if (!entry.is_object() || !entry.contains("rate") || !entry["rate"].is_number()) {
            Fail(at + ": needs a number \"rate\"");
        }
        Fault fault;
        fault.kind = RequiredText(entry, "kind", at);
        // A random entry has no "field" to read, so "missing_field" can't be used here although it
        // is a known kind.
        if (!IsKnownFaultKind(fault.kind) || fault.kind == "missing_field") {
            Fail(at + ": unusable kind \"" + fault.kind + "\"");
        }
        fault.status = OptionalInteger(entry, "status", 500, at);
        fault.delayMs = OptionalInteger(entry, "delay_ms", 0, at);
        fault.rate = entry["rate"].get<double>();
        total += fault.rate;
        // The running total is tested after each entry, so the message names the one that goes
        // over. Rates 0.5, 0.25 and 0.25 reach exactly 1 and pass; a further 0.25 makes 1.25 and
        // fails at faults[3]. Negative rates are refused separately because they would lower the
        // total and make room for others.
        if (fault.rate < 0 || total > 1) {
            Fail(at + ": rates must be 0 or above and add up to 1 at most");
        }
        random.faults.push_back(fault);
    }
    return random;
}

SitePage ReadSitePage(const Json& entry, const std::string& where) {
    if (!entry.is_object()) {
        Fail(where + ": must be an object");
    }
    SitePage page;
    page.status = OptionalInteger(entry, "status", 200, where);
    const std::string contentType = OptionalText(entry, "content_type", where);
    // An empty or absent type leaves the default from SitePage in place instead of overwriting it
    // with nothing.
    if (!contentType.empty()) {
        page.contentType = contentType;
    }
    page.body = OptionalText(entry, "body", where);
    const std::string redirect = OptionalText(entry, "redirect", where);
    // The optional is set only for a non-empty target, so a present redirect holds a text, and
    // SubstituteSitePort can use its presence as the test.
    if (!redirect.empty()) {
        page.redirect = redirect;
    }
    page.delayMs = OptionalInteger(entry, "delay_ms", 0, where);
    return page;
}

Sites ReadSites(const Json& root) {
    Sites sites;
    const auto found = root.find("sites");
    if (found == root.end() || found->is_null()) {
        return sites;
    }
    if (!found->is_object()) {
        Fail("\"sites\" must be an object of host names");
    }
    for (const auto& [host, pages] : found->items()) {
        if (!pages.is_object()) {
            Fail("sites." + host + " must be an object of paths");
        }
        for (const auto& [target, page] : pages.items()) {
            // The host's map is created by its first page, so a host with an empty object of paths
            // leaves no entry in the result.
            sites[host][target] = ReadSitePage(page, "sites." + host + "." + target);
        }
    }
    return sites;
}

}  // namespace

// Compares exactly, including case. ReadFault and ReadRandomFaults reject what is not in this
// table, so a new kind has to be added here before a data file can use it.
bool IsKnownFaultKind(const std::string& kind) {
    static const std::array<std::string, 8> kKinds{"status",    "drop",          "not_json",
                                                   "no_result", "missing_field", "no_state",
                                                   "slow",      "truncated"};
    for (const std::string& known : kKinds) {
        if (kind == known) {
            return true;
        }
    }
    return false;
}

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Walks lists and objects to any depth and edits the strings in place through get_ref. Iterating
// over an object yields its values, so field names stay as they are, as do numbers, booleans and
// nulls.
void ReplaceInStrings(Json& value, const std::string& from, const std::string& to) {
    if (value.is_string()) {
        ReplaceAll(value.get_ref<std::string&>(), from, to);
    } else if (value.is_structured()) {
        for (Json& item : value) {
            ReplaceInStrings(item, from, to);
        }
    }
}

}  // namespace

// A first call uses up the placeholders, so a second call with another port changes nothing. Rows,
// cards, records, host names and request targets are not touched; a placeholder there stays as
// written.
void SubstituteSitePort(StandinData& data, int sitePort) {
    const std::string placeholder = "{SITE_PORT}";
    const std::string port = std::to_string(sitePort);
    for (Company& company : data.companies) {
        ReplaceInStrings(company.contacts, placeholder, port);
    }
    for (auto& [host, pages] : data.sites) {
        for (auto& [target, page] : pages) {
            ReplaceAll(page.body, placeholder, port);
            if (page.redirect) {
                ReplaceAll(*page.redirect, placeholder, port);
            }
        }
    }
}

StandinData LoadStandinData(const std::string& path) {
    const Json root = ParseFile(path);
    if (!root.is_object() || !root.contains("account") || !root["account"].is_object()) {
        Fail("data file " + path + ": needs an object \"account\"");
    }
    StandinData data;
    data.login = RequiredText(root["account"], "login", "account");
    data.password = RequiredText(root["account"], "password", "account");
    // Unlike the account, sessions may be absent or null, which gives an empty list.
    data.sessions = TextList(root, "sessions", "data file");
    data.trackingCookies = root.value("tracking_cookies", 0);
    data.newCookies = root.value("new_cookies", 0);

    // Absent companies count as an empty list, but an explicit null is not a list and fails the
    // check below; "faults" is handled the same way.
    const Json companies = root.value("companies", Json::array());
    if (!companies.is_array()) {
        Fail("\"companies\" must be a list");
    }
    for (std::size_t i = 0; i < companies.size(); ++i) {
        // The index goes into the error text and counts from 0, so the first company is reported
        // as companies[0]. File order is kept.
        data.companies.push_back(ReadCompany(companies[i], i));
    }

    const Json faults = root.value("faults", Json::array());
    if (!faults.is_array()) {
        Fail("\"faults\" must be a list");
    }
    for (std::size_t i = 0; i < faults.size(); ++i) {
        data.faults.push_back(ReadFault(faults[i], i));
    }

    data.randomFaults = ReadRandomFaults(root);
    data.sites = ReadSites(root);
    return data;
}

}  // namespace standin
