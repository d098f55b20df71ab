/*
 * Answers GET requests for the companies' sites from the loaded data. Each request is first
 * recorded as an arrival, which yields the attempt number that fault matching needs. Then its
 * headers are checked, a fault may replace or alter the page, and the entry is logged before
 * delivery. Header mismatches go into the log and do not change the answer.
 */
#include "site_service.h"

#include <chrono>
#include <thread>

#include "faults.h"
#include "header_checks.h"
#include "http_answer.h"

namespace standin {

namespace {

bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Answer PageAnswer(const SitePage& page) {
    Answer answer;
    answer.contentType = page.contentType;
    answer.body = page.body;
    if (page.redirect) {
        // A redirect needs a status that clients follow: a page with status 200 and a redirect is
        // sent as 302, while 308 stays 308.
        answer.status = IsRedirectStatus(page.status) ? page.status : 302;
        answer.headers.emplace_back("Location", *page.redirect);
    } else {
        answer.status = page.status;
    }
    return answer;
}

// The directory service's cookies (see directory_service.cpp) must never reach a company's
// site, whatever host name the site shares with the service.
void CheckNoServiceCookies(const httplib::Request& request, std::vector<std::string>& mismatches) {
    for (const auto& [name, value] : RequestCookies(request)) {
        if (name == "sid" || name == "auth_pre") {
            mismatches.push_back("service cookie sent to a site: " + name);
        }
    }
}

}  // namespace

SiteService::SiteService(const StandinData& data, RequestLog& log, ArrivalBook& arrivals)
    : data_(data), log_(log), arrivals_(arrivals) {}

void SiteService::Install(httplib::Server& server) {
    // The handler keeps this pointer, so the service must outlive the server's use of it.
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        HandleGet(request, response);
    });
}

// The target includes the query, so "/a" and "/a?x=1" are separate pages. The result points into
// the shared data and is null for an unknown host or target.
const SitePage* SiteService::FindPage(const std::string& host, const std::string& target) const {
    const auto site = data_.sites.find(host);
    if (site == data_.sites.end()) {
        return nullptr;
    }
    const auto page = site->second.find(target);
    return page == site->second.end() ? nullptr : &page->second;
}

void SiteService::HandleGet(const httplib::Request& request, httplib::Response& response) {
    const std::string host = HostWithoutPort(request.get_header_value("Host"));
    LogEntry entry;
    // Recorded before any delay, so the arrivals log shows the request while its answer is still
    // pending. The identity uses the host without port plus the full target, so the same URL asked
    // for twice gets attempts 1 and 2.
    entry.arrival = arrivals_.Record(
        "site " + host + request.target,
        ArrivalNote{"site", "GET", request.target, request.get_header_value("Host"), ""});
    entry.server = "site";
    entry.http = "GET";
    entry.path = request.target;
    entry.host = request.get_header_value("Host");
    entry.body = request.body;
    CheckBrowserHeaders(request, entry.mismatches);
    CheckNoServiceCookies(request, entry.mismatches);

    // The empty method marks this as a GET, which random faults do not hit; a listed fault can
    // still apply.
    const Fault* fault = FaultFor(data_, FaultProbe{"", request.path, request.target, host,
                                                    request.body, entry.arrival.attempt});
    // A replacement skips the page lookup and its delay as well as AlterAnswer.
    std::optional<Answer> answer = fault != nullptr ? ReplacementAnswer(*fault) : std::nullopt;
    if (!answer) {
        const SitePage* page = FindPage(host, request.target);
        if (page == nullptr) {
            answer = TextAnswer(404, "Not Found");
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(page->delayMs));
            answer = PageAnswer(*page);
        }
        // Applies to the 404 answer too, so a fault can act on a target that has no page.
        if (fault != nullptr) {
            AlterAnswer(*fault, *answer);
        }
    }
    if (fault != nullptr) {
        entry.fault = fault->kind;
    }
    // Taken after the page delay and any wait in AlterAnswer, so done minus received includes
    // both, but not the sending.
    entry.doneUs = SteadyMicroseconds();
    entry.status = answer->status;
    // Logging comes before delivery, so a client that has its answer can already find the entry in
    // the log.
    log_.Write(entry);
    Deliver(*answer, response);
}

}  // namespace standin
