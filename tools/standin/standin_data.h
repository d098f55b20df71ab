// The stand-in's data file: the account, pre-seeded sessions, the companies with their search
// rows, cards and contacts, the faults to inject, and the company web sites. tools/README.md
// describes the format.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

using Json = nlohmann::ordered_json;

struct Company {
    std::vector<std::string> regions;
    std::vector<std::string> categories;
    std::vector<std::string> okvedCodes;
    Json row;       // search row: field name -> value, in field order
    Json card;      // {"spp_data": {...}, "courts": ..., "fleet": ...} or null
    Json contacts;  // list of groups, each a list of contact rows (or null: no record)
    // The optional records, each a list of rows given as objects (field name -> value):
    // "activities", "licences", "sro", "courts_plaintiff", "courts_defendant", "fleet".
    Json records;
};

struct Fault {
    std::string method;  // JSON-RPC method, for calls
    std::string path;    // request path (with or without query), for GETs
    std::string host;    // optional: only requests to this host name (port left out)
    std::string bodyContains;
    std::optional<std::vector<int>> attempts;  // absent: every attempt
    std::string kind;
    int status = 500;
    int delayMs = 0;
    std::string field;  // for "missing_field"
    double rate = 0;    // random faults only: the share of calls it hits
};

// Faults that hit a share of the method calls, chosen by a hash of the seed and the request
// (method, target, body, attempt): the same seed picks the same requests in every run,
// whatever the timing.
struct RandomFaults {
    std::uint64_t seed = 0;
    std::vector<std::string> methods;  // empty: every method call
    std::vector<Fault> faults;         // kinds with their rates, tried in this order
};

struct SitePage {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::optional<std::string> redirect;
    int delayMs = 0;
};

// Host name (no port) -> request target (path with query) -> page.
using Sites = std::map<std::string, std::map<std::string, SitePage>>;

struct StandinData {
    std::string login;
    std::string password;
    std::vector<std::string> sessions;
    // Cookies the service sets with every answer besides its own, as tracking scripts do: names
    // trk1 to trkN, each with a long value that changes from answer to answer.
    int trackingCookies = 0;
    // Cookies the service sets with every answer under names it never used before, as a site
    // that keeps adding trackers does: names new1, new2, ... counted over all answers.
    int newCookies = 0;
    std::vector<Company> companies;
    std::vector<Fault> faults;
    RandomFaults randomFaults;
    Sites sites;
};

// Throws std::runtime_error naming the file and what is wrong with it.
StandinData LoadStandinData(const std::string& path);

// The fault kinds that the stand-in knows.
bool IsKnownFaultKind(const std::string& kind);

// Replaces the placeholder {SITE_PORT} by the site server's port in the companies' contacts and
// in the site pages' bodies and redirects, so that the data can name its sites before the port
// is known.
void SubstituteSitePort(StandinData& data, int sitePort);

}  // namespace standin
