/*
 * Compares a request's headers with fixed expected values and appends one text per deviation to
 * the caller's vector. Nothing here rejects a request or clears that vector, so the findings of
 * several checks add up in call order. The browser and call checks just choose names and values
 * and leave the comparing to CheckHeader. RequestCookies judges nothing: it turns Cookie headers
 * into pairs for callers to inspect.
 */
#include "header_checks.h"

namespace standin {

namespace {

constexpr const char* kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:109.0) Gecko/20100101 Firefox/115.0";

}  // namespace

void CheckHeader(const httplib::Request& request, const std::string& name,
                 const std::string& expected, std::vector<std::string>& mismatches) {
    const std::size_t count = request.get_header_value_count(name);
    if (count == 0) {
        mismatches.push_back("header " + name + ": expected " + expected + " got <missing>");
        return;
    }
    // The client replaces these headers on every call: a second copy is a left-over.
    if (count > 1) {
        mismatches.push_back("header " + name + ": sent " + std::to_string(count) + " times");
    }
    // Without an index this reads the first copy, so a differing second copy shows up through the
    // count message alone.
    const std::string actual = request.get_header_value(name);
    if (actual != expected) {
        mismatches.push_back("header " + name + ": expected " + expected + " got " + actual);
    }
}

void CheckBrowserHeaders(const httplib::Request& request, std::vector<std::string>& mismatches) {
    CheckHeader(request, "Accept", kAccept, mismatches);
    CheckHeader(request, "User-Agent", kUserAgent, mismatches);
}

void CheckCallHeaders(const httplib::Request& request, const MethodInfo& method,
                      std::vector<std::string>& mismatches) {
    CheckHeader(request, "x-requested-with", "XMLHttpRequest", mismatches);
    CheckHeader(request, "x-originalmethodname", std::string(method.originalMethodName),
                mismatches);
    CheckHeader(request, "x-calledmethod", std::string(method.calledMethod), mismatches);
    CheckHeader(request, "Content-Type", "application/json; charset=UTF-8", mismatches);
}

// Cookie name and value pairs of all Cookie headers of a request.
std::vector<std::pair<std::string, std::string>> RequestCookies(const httplib::Request& request) {
    std::vector<std::pair<std::string, std::string>> cookies;
    const std::size_t headers = request.get_header_value_count("Cookie");
    for (std::size_t i = 0; i < headers; ++i) {
        const std::string line = request.get_header_value("Cookie", i);
        std::size_t start = 0;
        while (start < line.size()) {
            std::size_t end = line.find(';', start);
            if (end == std::string::npos) {
                end = line.size();
            }
            std::string pair = line.substr(start, end - start);
            // Only leading spaces go: "a=1; b=2" is cut at index 3, and the rest, " b=2", becomes
            // "b=2". A piece of nothing but spaces becomes empty and then fails the search for an
            // equals sign.
            const auto first = pair.find_first_not_of(' ');
            pair = first == std::string::npos ? std::string() : pair.substr(first);
            // The first equals sign separates, so a value may contain more of them: "k=ab==" gives
            // "k" and "ab==".
            const auto equals = pair.find('=');
            if (equals != std::string::npos) {
                cookies.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
            }
            start = end + 1;
        }
    }
    return cookies;
}

}  // namespace standin
