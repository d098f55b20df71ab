/*
 * Answers GET and POST requests in place of the directory service and records how each differs
 * from what is expected. A handler opens an Exchange with BeginExchange, chooses an answer and
 * passes both to Finish, which applies the fault, adds cookies, logs and delivers. A wrong header,
 * protocol number or body text is noted as a mismatch and does not by itself stop the answer. A
 * client fetches the sign-in page, signs in with its cookie and then makes calls with the session
 * cookie. Request threads share the two sets of valid cookies, which the handlers use under
 * sessionsMutex_.
 */
#include "directory_service.h"

#include <charconv>
#include <optional>
#include <random>
#include <type_traits>

#include "answers.h"
#include "faults.h"
#include "header_checks.h"
#include "method_table.h"

namespace standin {

namespace {

constexpr const char* kSessionCookie = "sid";
constexpr const char* kSignInPageCookie = "auth_pre";
constexpr std::size_t kListCompanyPageSize = 40;
constexpr std::size_t kAddresseePageSize = 30;

bool ListMatches(const std::vector<std::string>& list, const std::string& code) {
    // An empty code stands for "nothing selected": the search is not narrowed.
    return code.empty() || std::find(list.begin(), list.end(), code) != list.end();
}

// Pages count from 0. With 85 rows and a page size of 40, page 2 runs from 80 to 85 and has five
// rows, while page 3 would start at 120 and is empty. A negative page wraps in the multiplication,
// but the test of page itself catches it before first is used.
std::vector<const Company*> PageOf(const std::vector<const Company*>& all, std::int64_t page,
                                   std::size_t pageSize) {
    const std::size_t first = static_cast<std::size_t>(page) * pageSize;
    if (page < 0 || first >= all.size()) {
        return {};
    }
    const std::size_t last = std::min(all.size(), first + pageSize);
    return {all.begin() + static_cast<std::ptrdiff_t>(first),
            all.begin() + static_cast<std::ptrdiff_t>(last)};
}

std::string HtmlPage(const std::string& title, const std::string& head, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\"><title>" + title +
           "</title>" + head + "</head><body>" + body + "</body></html>\n";
}

// The method's headers, its endpoint and its protocol number.
void CheckCallEnvelope(const httplib::Request& request, const Json& body, const MethodInfo& info,
                       std::vector<std::string>& mismatches) {
    CheckCallHeaders(request, info, mismatches);
    // The target includes the query string, so a right path with a query added is a mismatch too.
    if (request.target != info.path) {
        mismatches.push_back("path: " + std::string(info.name) + " belongs on " +
                             std::string(info.path) + " got " + request.target);
    }
    // A missing number reads as null, which differs from the expected one and is shown as null.
    // The call to value() needs an object, which AnswerCall has made sure of.
    const Json protocol = body.value("protocol", Json());
    if (protocol != info.protocol) {
        mismatches.push_back("protocol: expected " + std::to_string(info.protocol) + " got " +
                             protocol.dump());
    }
}

bool IsCallPath(const std::string& path) {
    return path == "/service/" || path == "/facade-spp/service/" || path == "/auth/service/";
}

// The number a call names the company by. A call matches a row when the number's decimal text
// equals the row's field text (a number or a text), so a field that is not a number's own
// decimal form (a leading zero or plus, a blank, a fraction) can never match and gets no entry.
std::optional<std::int64_t> CompanyIdOf(const Company& company) {
    const std::string text = RowFieldText(company, "ИдентификаторСПП");
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The number is written back and compared with the text: "007" gives 7 and then "7", so it is
    // dropped, as is "12a", where reading stops early.
    if (error != std::errc() || end != text.data() + text.size() || std::to_string(id) != text) {
        return std::nullopt;
    }
    return id;
}

}  // namespace

// What one request gathers between BeginExchange and Finish. It is local to the handler, so
// requests handled at the same time do not share it.
struct DirectoryService::Exchange {
    LogEntry entry;
    const Fault* fault = nullptr;
};

DirectoryService::DirectoryService(const StandinData& data, const BodyTemplates& bodies,
                                   RequestLog& log, ArrivalBook& arrivals)
    : data_(data), bodies_(bodies), log_(log), arrivals_(arrivals) {
    // Sessions named in the data are valid from the start, without a sign-in.
    sessions_.insert(data.sessions.begin(), data.sessions.end());
    // The map keeps the addresses of elements of data_.companies, so that list must not change
    // afterwards.
    for (const Company& company : data_.companies) {
        if (const auto id = CompanyIdOf(company)) {
            companiesById_.emplace(*id, &company);  // a repeated identifier keeps the first
        }
    }
}

// Must come before the first request: the host is part of the expected Host header and of the
// sign-in addresses, and the handlers read it without a lock.
void DirectoryService::SetServiceHost(std::string host) {
    serviceHost_ = std::move(host);
}

// The patterns match any path, so unknown ones reach the handlers and are logged instead of being
// turned away by the library. The handlers capture this, so the service must outlive the server's
// use of them.
void DirectoryService::Install(httplib::Server& server) {
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        HandleGet(request, response);
    });
    server.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        HandlePost(request, response);
    });
}

DirectoryService::Exchange DirectoryService::BeginExchange(const httplib::Request& request,
                                                           const char* http) {
    Exchange exchange;
    // The first argument joins method, target and body, so an exact repeat of a request gives the
    // same text. The attempt number in the result is later handed to FaultFor.
    exchange.entry.arrival = arrivals_.Record(
        std::string(http) + " " + request.target + "\n" + request.body,
        ArrivalNote{"service", http, request.target, request.get_header_value("Host"),
                    request.get_header_value("x-calledmethod")});
    exchange.entry.server = "service";
    exchange.entry.http = http;
    exchange.entry.path = request.target;
    exchange.entry.host = request.get_header_value("Host");
    // For a sign-in, HandlePost or AnswerCall overwrites this before Finish writes the entry.
    exchange.entry.body = request.body;
    CheckBrowserHeaders(request, exchange.entry.mismatches);
    CheckHeader(request, "Host", serviceHost_, exchange.entry.mismatches);
    return exchange;
}

void DirectoryService::Finish(Exchange& exchange, Answer answer, httplib::Response& response) {
    // The fault is applied first, so the status logged below is the altered one. The cookies are
    // added afterwards, so AlterAnswer does not see them.
    if (exchange.fault != nullptr) {
        AlterAnswer(*exchange.fault, answer);
        exchange.entry.fault = exchange.fault->kind;
    }
    exchange.entry.doneUs = SteadyMicroseconds();
    exchange.entry.status = answer.status;
    const std::string stamp = std::to_string(exchange.entry.doneUs / 1000);
    // These names are the same in each answer and only their values change, while the names in the
    // next loop go on counting from answer to answer: with newCookies at 2, the first answer sets
    // new1 and new2, the next one new3 and new4.
    for (int i = 1; i <= data_.trackingCookies; ++i) {
        answer.headers.emplace_back("Set-Cookie", "trk" + std::to_string(i) + "=" + stamp +
                                                      std::string(80, 'x') + "; Path=/");
    }
    for (int i = 1; i <= data_.newCookies; ++i) {
        answer.headers.emplace_back("Set-Cookie", "new" + std::to_string(++newCookiesSet_) + "=" +
                                                      stamp + std::string(40, 'y') + "; Path=/");
    }
    log_.Write(exchange.entry);
    Deliver(answer, response);
}

void DirectoryService::HandleGet(const httplib::Request& request, httplib::Response& response) {
    Exchange exchange = BeginExchange(request, "GET");
    // The empty first field is the method name, which a GET does not have. The fault is looked up
    // before the path, so a replacement is given even for an unknown path, and then no mismatch
    // about the path is noted.
    exchange.fault = FaultFor(
        data_, FaultProbe{"", request.path, request.target, HostWithoutPort(exchange.entry.host),
                          request.body, exchange.entry.arrival.attempt});
    if (exchange.fault != nullptr) {
        if (auto replacement = ReplacementAnswer(*exchange.fault)) {
            Finish(exchange, std::move(*replacement), response);
            return;
        }
    }
    Answer answer;
    if (request.path == "/") {
        answer = AnswerRootPage(request);
    } else if (request.path == "/auth-online/") {
        answer = AnswerSignInPage(request, exchange);
    } else {
        exchange.entry.mismatches.push_back("unknown path: GET " + request.target);
        answer = TextAnswer(404, "Not Found");
    }
    Finish(exchange, std::move(answer), response);
}

// The session test page: it names the signed-in user only within a valid session.
Answer DirectoryService::AnswerRootPage(const httplib::Request& request) {
    bool signedIn = false;
    {
        std::lock_guard lock(sessionsMutex_);
        signedIn = HasCookie(request, kSessionCookie, sessions_);
    }
    if (!signedIn) {
        return HtmlAnswer(HtmlPage(
            "Сбис", "",
            "<p>Войдите, чтобы продолжить.</p><a href=\"" + SignInPageAddress() + "\">Вход</a>"));
    }
    Json user = Json::object();
    user["ЛогинПользователя"] = data_.login;
    user["ИдентификаторПользователя"] = 1;
    return HtmlAnswer(HtmlPage("Сбис", "<script>window.userInfo=" + user.dump() + ";</script>",
                               "<p>Сбис: рабочий стол</p>"));
}

Answer DirectoryService::AnswerSignInPage(const httplib::Request& request, Exchange& exchange) {
    const std::string expectedTarget = "/auth-online/?ret=" + serviceHost_ + "/";
    // A wrong address is only noted: the page and its cookie are given all the same.
    if (request.target != expectedTarget) {
        exchange.entry.mismatches.push_back("path: expected " + expectedTarget + " got " +
                                            request.target);
    }
    const std::string token = NewToken();
    {
        std::lock_guard lock(sessionsMutex_);
        // Stored before the answer leaves, so the cookie is already known when the client sends it
        // back.
        signInPageVisits_.insert(token);
    }
    Answer answer = HtmlAnswer(HtmlPage("Сбис — вход", "", "<form id=\"auth\"></form>"));
    answer.headers.emplace_back("Set-Cookie",
                                std::string(kSignInPageCookie) + "=" + token + "; Path=/");
    return answer;
}

void DirectoryService::HandlePost(const httplib::Request& request, httplib::Response& response) {
    Exchange exchange = BeginExchange(request, "POST");
    // The sign-in body holds the password.
    if (request.path == "/auth/service/") {
        exchange.entry.body = "<hidden>";
    }
    Answer answer;
    if (!IsCallPath(request.path)) {
        exchange.entry.mismatches.push_back("unknown path: POST " + request.target);
        answer = TextAnswer(404, "Not Found");
    } else {
        answer = AnswerCall(request, exchange);
    }
    Finish(exchange, std::move(answer), response);
}

// The order matters: parse, find the method, check envelope and body, require a session, look for
// a fault. A refusal in one of the steps before the last returns with exchange.fault still null,
// so Finish sends it without altering it.
Answer DirectoryService::AnswerCall(const httplib::Request& request, Exchange& exchange) {
    auto& mismatches = exchange.entry.mismatches;
    // With false as the last argument a parse error gives a discarded value instead of an
    // exception. The key is tested with contains before the subscript, since reading an absent key
    // of a const object is undefined.
    const Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("method") ||
        !body["method"].is_string()) {
        mismatches.push_back("body: not a JSON-RPC call with a method name");
        return JsonAnswer(RpcError(-32700, "Parse error"), 400);
    }
    const std::string method = body["method"].get<std::string>();
    exchange.entry.method = method;
    // HandlePost hides the body by path; this also covers a sign-in sent to another call path.
    if (method == kAuthenticateMethod) {
        exchange.entry.body = "<hidden>";
    }
    const MethodInfo* info = FindMethod(method);
    if (info == nullptr) {
        mismatches.push_back("unknown method: " + method);
        return JsonAnswer(RpcError(-32601, "Method not found"), 404);
    }

    CheckCallEnvelope(request, body, *info, mismatches);
    BodyVerdict verdict =
        CheckCallBody(bodies_, method, body, request.body, SignInPageAddress(), data_.password);
    mismatches.insert(mismatches.end(), verdict.mismatches.begin(), verdict.mismatches.end());
    // Reached by a method that is in the method table but has no body template.
    if (!verdict.known) {
        mismatches.push_back("method not served by the stand-in: " + method);
        return JsonAnswer(RpcError(-32601, "Method not found"), 404);
    }

    if (method != kAuthenticateMethod) {
        std::lock_guard lock(sessionsMutex_);
        if (!HasCookie(request, kSessionCookie, sessions_)) {
            mismatches.push_back("no session");
            return JsonAnswer(RpcError(-32000, "Пользователь не авторизован"), 401);
        }
    }

    exchange.fault = FaultFor(data_, FaultProbe{method, request.path, request.target,
                                                HostWithoutPort(exchange.entry.host), request.body,
                                                exchange.entry.arrival.attempt});
    if (exchange.fault != nullptr) {
        // exchange.fault stays set, so Finish also runs the replacement through AlterAnswer and
        // logs the fault's kind.
        if (auto replacement = ReplacementAnswer(*exchange.fault)) {
            return std::move(*replacement);
        }
    }
    return AnswerMethod(method, request, verdict.values, exchange.fault, exchange);
}

namespace {

// The data file's list that answers an optional-record method, or null for other methods.
const char* CompanyRecordList(const std::string& method, const CallValues& values) {
    if (method == kExtraActivitiesMethod) {
        return "activities";
    }
    if (method == kLicencesMethod) {
        return "licences";
    }
    if (method == kSroMethod) {
        return "sro";
    }
    if (method == kCourtCasesMethod) {
        return values.asDefendant ? "courts_defendant" : "courts_plaintiff";
    }
    if (method == kFleetMethod) {
        return "fleet";
    }
    return nullptr;
}

}  // namespace

Answer DirectoryService::AnswerMethod(const std::string& method, const httplib::Request& request,
                                      const CallValues& values, const Fault* fault,
                                      Exchange& exchange) {
    if (method == kAuthenticateMethod) {
        // The sign-in page is fetched first; its cookie must come back with the sign-in.
        bool visitedSignInPage = false;
        {
            std::lock_guard lock(sessionsMutex_);
            visitedSignInPage = HasCookie(request, kSignInPageCookie, signInPageVisits_);
        }
        if (!visitedSignInPage) {
            // Only noted: the sign-in goes on, and its outcome rests on login and password.
            exchange.entry.mismatches.push_back("no cookie from the sign-in page (" +
                                                std::string(kSignInPageCookie) + ")");
        }
        return AnswerAuthenticate(values);
    }
    if (method == kCardReadMethod) {
        return AnswerCard(values, fault);
    }
    if (method == kContactsMethod) {
        return AnswerContacts(values);
    }
    if (const char* list = CompanyRecordList(method, values)) {
        // A call without an identifier and one with an unknown identifier both get a null result,
        // not an error.
        const Company* company = values.companyId ? CompanyById(*values.companyId) : nullptr;
        return JsonAnswer(
            RpcResult(company != nullptr ? CompanyRecordsResult(*company, list) : Json()));
    }
    // Whatever is left counts as a search, so a new method with a body template needs its own
    // branch above, or it is answered with company rows.
    return AnswerSearch(method, values, fault);
}

Answer DirectoryService::AnswerAuthenticate(const CallValues& values) {
    if (values.login != data_.login || values.password != data_.password) {
        // Refused without an HTTP error, as the service does.
        return JsonAnswer(RpcError(-32000, "Неверный логин или пароль"));
    }
    const std::string token = NewToken();
    {
        std::lock_guard lock(sessionsMutex_);
        sessions_.insert(token);
    }
    Answer answer = JsonAnswer(RpcResult(AuthenticateResult("https://" + serviceHost_ + "/")));
    answer.headers.emplace_back("Set-Cookie",
                                std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly");
    return answer;
}

Answer DirectoryService::AnswerSearch(const std::string& method, const CallValues& values,
                                      const Fault* fault) {
    std::vector<const Company*> found;
    for (const Company& company : data_.companies) {
        bool matches = false;
        if (method == kListCompanyMethod) {
            matches = ListMatches(company.regions, values.regionCode) &&
                      ListMatches(company.categories, values.categoryCode);
        } else if (values.byTaxpayerNumber) {
            // The number alone decides; region and activity code are not looked at.
            matches = RowFieldText(company, "ИНН") == values.taxpayerNumber;
        } else {
            matches = ListMatches(company.regions, values.regionCode) &&
                      ListMatches(company.okvedCodes, values.okvedCode);
        }
        if (matches) {
            found.push_back(&company);
        }
    }
    std::vector<const Company*> page;
    if (method == kListCompanyMethod) {
        page = PageOf(found, values.page, kListCompanyPageSize);
    } else if (values.byTaxpayerNumber) {
        // The page asked for is ignored here, so any page number gets the first 30 matches.
        page = PageOf(found, 0, kAddresseePageSize);
    } else {
        page = PageOf(found, values.page, kAddresseePageSize);
    }
    // Taken from the first company in the data, whether it matches or not, so SearchResult is
    // given a row even when the page is empty. It is null when the data has no companies.
    const Json sampleRow = data_.companies.empty() ? Json() : data_.companies.front().row;
    const std::string omitted =
        fault != nullptr && fault->kind == "missing_field" ? fault->field : "";
    return JsonAnswer(RpcResult(SearchResult(page, sampleRow, omitted)));
}

Answer DirectoryService::AnswerCard(const CallValues& values, const Fault* fault) {
    const Company* company = values.companyId ? CompanyById(*values.companyId) : nullptr;
    // A company without a card is answered like an unknown one, with a null result.
    if (company == nullptr || company->card.is_null()) {
        return JsonAnswer(RpcResult(Json()));
    }
    const bool withoutState = fault != nullptr && fault->kind == "no_state";
    return JsonAnswer(RpcResult(CardResult(*company, withoutState)));
}

Answer DirectoryService::AnswerContacts(const CallValues& values) {
    const Company* company = values.companyId ? CompanyById(*values.companyId) : nullptr;
    if (company == nullptr) {
        return JsonAnswer(RpcResult(Json()));
    }
    return JsonAnswer(RpcResult(ContactsResult(*company)));
}

// The caller must hold sessionsMutex_, since validValues is one of the shared sets. Each cookie of
// that name is tried until one is valid, so an outdated one sent ahead of it does not matter.
bool DirectoryService::HasCookie(const httplib::Request& request, const std::string& name,
                                 const std::set<std::string>& validValues) const {
    for (const auto& [cookieName, value] : RequestCookies(request)) {
        if (cookieName == name && validValues.count(value) != 0) {
            return true;
        }
    }
    return false;
}

std::string DirectoryService::NewToken() {
    // No destructor to run at a thread's end (docs/HACKING.md, "Windows build").
    static_assert(std::is_trivially_destructible_v<std::mt19937_64>);
    // Each thread has its own generator, seeded on its first token, so drawing from it needs no
    // lock.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) {
        token += kHex[generator() % 16];
    }
    return token;
}

// Serves as the link on the root page and as the address the body check expects in a sign-in.
// AnswerSignInPage builds the same path and query on its own, so the two must be changed together.
std::string DirectoryService::SignInPageAddress() const {
    return "https://" + serviceHost_ + "/auth-online/?ret=" + serviceHost_ + "/";
}

// Null also for a company whose identifier CompanyIdOf turned down, although a search can still
// return its row.
const Company* DirectoryService::CompanyById(std::int64_t id) const {
    const auto found = companiesById_.find(id);
    return found == companiesById_.end() ? nullptr : found->second;
}

}  // namespace standin
