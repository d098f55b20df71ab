#include "standin_data.h"

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace standin {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what);
}

std::string requiredText(const Json& object, const char* name, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        fail(where + ": \"" + name + "\" must be a text");
    }
    return found->get<std::string>();
}

std::string optionalText(const Json& object, const char* name, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    if (!found->is_string()) {
        fail(where + ": \"" + name + "\" must be a text");
    }
    return found->get<std::string>();
}

int optionalInteger(const Json& object, const char* name, int fallback, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return fallback;
    }
    if (!found->is_number_integer()) {
        fail(where + ": \"" + name + "\" must be a whole number");
    }
    return found->get<int>();
}

std::vector<std::string> textList(const Json& object, const char* name, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    if (!found->is_array()) {
        fail(where + ": \"" + name + "\" must be a list of texts");
    }
    std::vector<std::string> texts;
    for (const Json& item : *found) {
        if (!item.is_string()) {
            fail(where + ": \"" + name + "\" must be a list of texts");
        }
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

Json parseFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail("cannot open data file " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& error) {
        fail("data file " + path + " is not JSON: " + error.what());
    }
}

void checkCard(const Json& card, const std::string& where) {
    if (card.is_null()) {
        return;
    }
    if (!card.is_object() || !card.contains("spp_data") || !card["spp_data"].is_object()) {
        fail(where + ": \"card\" must be null or an object with an object \"spp_data\"");
    }
    const auto courts = card.find("courts");
    if (courts != card.end() && !courts->is_null() && !courts->is_object() && !courts->is_array()) {
        fail(where + ": \"courts\" must be an object, a list of {subtitle, value} or null");
    }
}

void checkContacts(const Json& contacts, const std::string& where) {
    if (contacts.is_null()) {
        return;
    }
    if (!contacts.is_array()) {
        fail(where + ": \"contacts\" must be a list of groups");
    }
    for (const Json& group : contacts) {
        if (group.is_null()) {
            continue;
        }
        if (!group.is_array()) {
            fail(where + ": each contact group must be a list of rows or null");
        }
        for (const Json& row : group) {
            if (!row.is_object()) {
                fail(where + ": each contact row must be an object");
            }
        }
    }
}

Company readCompany(const Json& entry, std::size_t index) {
    const std::string where = "companies[" + std::to_string(index) + "]";
    if (!entry.is_object() || !entry.contains("row") || !entry["row"].is_object()) {
        fail(where + ": needs an object \"row\"");
    }
    Company company;
    company.regions = textList(entry, "regions", where);
    company.categories = textList(entry, "categories", where);
    company.okvedCodes = textList(entry, "okved", where);
    company.row = entry["row"];
    if (!company.row.contains("ИдентификаторСПП")) {
        fail(where + ": the row needs \"ИдентификаторСПП\"");
    }
    company.card = entry.value("card", Json());
    checkCard(company.card, where);
    company.contacts = entry.value("contacts", Json::array());
    checkContacts(company.contacts, where);
    company.records = entry.value("records", Json::object());
    if (!company.records.is_object()) {
        fail(where + ": \"records\" must be an object of lists");
    }
    return company;
}

std::optional<std::vector<int>> attemptList(const Json& entry, const std::string& where) {
    const auto found = entry.find("attempts");
    if (found == entry.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_array()) {
        fail(where + ": \"attempts\" must be a list of whole numbers");
    }
    std::vector<int> attempts;
    for (const Json& item : *found) {
        if (!item.is_number_integer()) {
            fail(where + ": \"attempts\" must be a list of whole numbers");
        }
        attempts.push_back(item.get<int>());
    }
    return attempts;
}

Fault readFault(const Json& entry, std::size_t index) {
    const std::string where = "faults[" + std::to_string(index) + "]";
    if (!entry.is_object()) {
        fail(where + ": must be an object");
    }
    Fault fault;
    fault.method = optionalText(entry, "method", where);
    fault.path = optionalText(entry, "path", where);
    if (fault.method.empty() == fault.path.empty()) {
        fail(where + ": needs exactly one of \"method\" and \"path\"");
    }
    fault.host = optionalText(entry, "host", where);
    fault.bodyContains = optionalText(entry, "body_contains", where);
    fault.attempts = attemptList(entry, where);
    fault.kind = requiredText(entry, "kind", where);
    if (!isKnownFaultKind(fault.kind)) {
        fail(where + ": unknown kind \"" + fault.kind + "\"");
    }
    fault.status = optionalInteger(entry, "status", 500, where);
    fault.delayMs = optionalInteger(entry, "delay_ms", 0, where);
    fault.field = optionalText(entry, "field", where);
    if (fault.kind == "missing_field" && fault.field.empty()) {
        fail(where + ": kind \"missing_field\" needs \"field\"");
    }
    return fault;
}

RandomFaults readRandomFaults(const Json& root) {
    RandomFaults random;
    const auto found = root.find("random_faults");
    if (found == root.end() || found->is_null()) {
        return random;
    }
    const std::string where = "random_faults";
    if (!found->is_object()) {
        fail(where + ": must be an object");
    }
    const auto seed = found->find("seed");
    if (seed == found->end() || !seed->is_number_unsigned()) {
        fail(where + ": \"seed\" must be a whole number, 0 or above");
    }
    random.seed = seed->get<std::uint64_t>();
    random.methods = textList(*found, "methods", where);
    const Json faults = found->value("faults", Json::array());
    if (!faults.is_array()) {
        fail(where + ": \"faults\" must be a list");
    }
    double total = 0;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        const std::string at = where + ".faults[" + std::to_string(i) + "]";
        const Json& entry = faults[i];
        if (!entry.is_object() || !entry.contains("rate") || !entry["rate"].is_number()) {
            fail(at + ": needs a number \"rate\"");
        }
        Fault fault;
        fault.kind = requiredText(entry, "kind", at);
        if (!isKnownFaultKind(fault.kind) || fault.kind == "missing_field") {
            fail(at + ": unusable kind \"" + fault.kind + "\"");
        }
        fault.status = optionalInteger(entry, "status", 500, at);
        fault.delayMs = optionalInteger(entry, "delay_ms", 0, at);
        fault.rate = entry["rate"].get<double>();
        total += fault.rate;
        if (fault.rate < 0 || total > 1) {
            fail(at + ": rates must be 0 or above and add up to 1 at most");
        }
        random.faults.push_back(fault);
    }
    return random;
}

SitePage readSitePage(const Json& entry, const std::string& where) {
    if (!entry.is_object()) {
        fail(where + ": must be an object");
    }
    SitePage page;
    page.status = optionalInteger(entry, "status", 200, where);
    const std::string contentType = optionalText(entry, "content_type", where);
    if (!contentType.empty()) {
        page.contentType = contentType;
    }
    page.body = optionalText(entry, "body", where);
    const std::string redirect = optionalText(entry, "redirect", where);
    if (!redirect.empty()) {
        page.redirect = redirect;
    }
    page.delayMs = optionalInteger(entry, "delay_ms", 0, where);
    return page;
}

Sites readSites(const Json& root) {
    Sites sites;
    const auto found = root.find("sites");
    if (found == root.end() || found->is_null()) {
        return sites;
    }
    if (!found->is_object()) {
        fail("\"sites\" must be an object of host names");
    }
    for (const auto& [host, pages] : found->items()) {
        if (!pages.is_object()) {
            fail("sites." + host + " must be an object of paths");
        }
        for (const auto& [target, page] : pages.items()) {
            sites[host][target] = readSitePage(page, "sites." + host + "." + target);
        }
    }
    return sites;
}

}  // namespace

bool isKnownFaultKind(const std::string& kind) {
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

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

void replaceInStrings(Json& value, const std::string& from, const std::string& to) {
    if (value.is_string()) {
        replaceAll(value.get_ref<std::string&>(), from, to);
    } else if (value.is_structured()) {
        for (Json& item : value) {
            replaceInStrings(item, from, to);
        }
    }
}

}  // namespace

void substituteSitePort(StandinData& data, int sitePort) {
    const std::string placeholder = "{SITE_PORT}";
    const std::string port = std::to_string(sitePort);
    for (Company& company : data.companies) {
        replaceInStrings(company.contacts, placeholder, port);
    }
    for (auto& [host, pages] : data.sites) {
        for (auto& [target, page] : pages) {
            replaceAll(page.body, placeholder, port);
            if (page.redirect) {
                replaceAll(*page.redirect, placeholder, port);
            }
        }
    }
}

StandinData loadStandinData(const std::string& path) {
    const Json root = parseFile(path);
    if (!root.is_object() || !root.contains("account") || !root["account"].is_object()) {
        fail("data file " + path + ": needs an object \"account\"");
    }
    StandinData data;
    data.login = requiredText(root["account"], "login", "account");
    data.password = requiredText(root["account"], "password", "account");
    data.sessions = textList(root, "sessions", "data file");
    data.trackingCookies = root.value("tracking_cookies", 0);

    const Json companies = root.value("companies", Json::array());
    if (!companies.is_array()) {
        fail("\"companies\" must be a list");
    }
    for (std::size_t i = 0; i < companies.size(); ++i) {
        data.companies.push_back(readCompany(companies[i], i));
    }

    const Json faults = root.value("faults", Json::array());
    if (!faults.is_array()) {
        fail("\"faults\" must be a list");
    }
    for (std::size_t i = 0; i < faults.size(); ++i) {
        data.faults.push_back(readFault(faults[i], i));
    }

    data.randomFaults = readRandomFaults(root);
    data.sites = readSites(root);
    return data;
}

}  // namespace standin
