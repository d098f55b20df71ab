#include "directory_service.h"

#include <optional>
#include <random>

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

bool listMatches(const std::vector<std::string>& list, const std::string& code) {
    // An empty code stands for "nothing selected": the search is not narrowed.
    return code.empty() || std::find(list.begin(), list.end(), code) != list.end();
}

std::vector<const Company*> pageOf(const std::vector<const Company*>& all, std::int64_t page,
                                   std::size_t pageSize) {
    const std::size_t first = static_cast<std::size_t>(page) * pageSize;
    if (page < 0 || first >= all.size()) {
        return {};
    }
    const std::size_t last = std::min(all.size(), first + pageSize);
    return {all.begin() + static_cast<std::ptrdiff_t>(first),
            all.begin() + static_cast<std::ptrdiff_t>(last)};
}

std::string htmlPage(const std::string& title, const std::string& head, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\"><title>" + title +
           "</title>" + head + "</head><body>" + body + "</body></html>\n";
}

// The method's headers, its endpoint and its protocol number.
void checkCallEnvelope(const httplib::Request& request, const Json& body, const MethodInfo& info,
                       std::vector<std::string>& mismatches) {
    checkCallHeaders(request, info, mismatches);
    if (request.target != info.path) {
        mismatches.push_back("path: " + std::string(info.name) + " belongs on " +
                             std::string(info.path) + " got " + request.target);
    }
    const Json protocol = body.value("protocol", Json());
    if (protocol != info.protocol) {
        mismatches.push_back("protocol: expected " + std::to_string(info.protocol) + " got " +
                             protocol.dump());
    }
}

bool isCallPath(const std::string& path) {
    return path == "/service/" || path == "/facade-spp/service/" || path == "/auth/service/";
}

}  // namespace

struct DirectoryService::Exchange {
    LogEntry entry;
    const Fault* fault = nullptr;
};

DirectoryService::DirectoryService(const StandinData& data, const BodyTemplates& bodies,
                                   RequestLog& log, ArrivalBook& arrivals)
    : data_(data), bodies_(bodies), log_(log), arrivals_(arrivals) {
    sessions_.insert(data.sessions.begin(), data.sessions.end());
}

void DirectoryService::setServiceHost(std::string host) {
    serviceHost_ = std::move(host);
}

void DirectoryService::install(httplib::Server& server) {
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        handleGet(request, response);
    });
    server.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        handlePost(request, response);
    });
}

DirectoryService::Exchange DirectoryService::beginExchange(const httplib::Request& request,
                                                           const char* http) {
    Exchange exchange;
    exchange.entry.arrival =
        arrivals_.record(std::string(http) + " " + request.target + "\n" + request.body);
    exchange.entry.server = "service";
    exchange.entry.http = http;
    exchange.entry.path = request.target;
    exchange.entry.host = request.get_header_value("Host");
    exchange.entry.body = request.body;
    checkBrowserHeaders(request, exchange.entry.mismatches);
    checkHeader(request, "Host", serviceHost_, exchange.entry.mismatches);
    return exchange;
}

void DirectoryService::finish(Exchange& exchange, Answer answer, httplib::Response& response) {
    if (exchange.fault != nullptr) {
        alterAnswer(*exchange.fault, answer);
        exchange.entry.fault = exchange.fault->kind;
    }
    exchange.entry.doneMs = steadyMilliseconds();
    exchange.entry.status = answer.status;
    const std::string stamp = std::to_string(exchange.entry.doneMs);
    for (int i = 1; i <= data_.trackingCookies; ++i) {
        answer.headers.emplace_back("Set-Cookie", "trk" + std::to_string(i) + "=" + stamp +
                                                      std::string(80, 'x') + "; Path=/");
    }
    log_.write(exchange.entry);
    deliver(answer, response);
}

void DirectoryService::handleGet(const httplib::Request& request, httplib::Response& response) {
    Exchange exchange = beginExchange(request, "GET");
    exchange.fault = faultFor(
        data_, FaultProbe{"", request.path, request.target, hostWithoutPort(exchange.entry.host),
                          request.body, exchange.entry.arrival.attempt});
    if (exchange.fault != nullptr) {
        if (auto replacement = replacementAnswer(*exchange.fault)) {
            finish(exchange, std::move(*replacement), response);
            return;
        }
    }
    Answer answer;
    if (request.path == "/") {
        answer = answerRootPage(request);
    } else if (request.path == "/auth-online/") {
        answer = answerSignInPage(request, exchange);
    } else {
        exchange.entry.mismatches.push_back("unknown path: GET " + request.target);
        answer = textAnswer(404, "Not Found");
    }
    finish(exchange, std::move(answer), response);
}

// The session test page: it names the signed-in user only within a valid session.
Answer DirectoryService::answerRootPage(const httplib::Request& request) {
    bool signedIn = false;
    {
        std::lock_guard lock(sessionsMutex_);
        signedIn = hasCookie(request, kSessionCookie, sessions_);
    }
    if (!signedIn) {
        return htmlAnswer(htmlPage(
            "Сбис", "",
            "<p>Войдите, чтобы продолжить.</p><a href=\"" + signInPageAddress() + "\">Вход</a>"));
    }
    Json user = Json::object();
    user["ЛогинПользователя"] = data_.login;
    user["ИдентификаторПользователя"] = 1;
    return htmlAnswer(htmlPage("Сбис", "<script>window.userInfo=" + user.dump() + ";</script>",
                               "<p>Сбис: рабочий стол</p>"));
}

Answer DirectoryService::answerSignInPage(const httplib::Request& request, Exchange& exchange) {
    const std::string expectedTarget = "/auth-online/?ret=" + serviceHost_ + "/";
    if (request.target != expectedTarget) {
        exchange.entry.mismatches.push_back("path: expected " + expectedTarget + " got " +
                                            request.target);
    }
    const std::string token = newToken();
    {
        std::lock_guard lock(sessionsMutex_);
        signInPageVisits_.insert(token);
    }
    Answer answer = htmlAnswer(htmlPage("Сбис — вход", "", "<form id=\"auth\"></form>"));
    answer.headers.emplace_back("Set-Cookie",
                                std::string(kSignInPageCookie) + "=" + token + "; Path=/");
    return answer;
}

void DirectoryService::handlePost(const httplib::Request& request, httplib::Response& response) {
    Exchange exchange = beginExchange(request, "POST");
    // The sign-in body holds the password.
    if (request.path == "/auth/service/") {
        exchange.entry.body = "<hidden>";
    }
    Answer answer;
    if (!isCallPath(request.path)) {
        exchange.entry.mismatches.push_back("unknown path: POST " + request.target);
        answer = textAnswer(404, "Not Found");
    } else {
        answer = answerCall(request, exchange);
    }
    finish(exchange, std::move(answer), response);
}

Answer DirectoryService::answerCall(const httplib::Request& request, Exchange& exchange) {
    auto& mismatches = exchange.entry.mismatches;
    const Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("method") ||
        !body["method"].is_string()) {
        mismatches.push_back("body: not a JSON-RPC call with a method name");
        return jsonAnswer(rpcError(-32700, "Parse error"), 400);
    }
    const std::string method = body["method"].get<std::string>();
    exchange.entry.method = method;
    if (method == kAuthenticateMethod) {
        exchange.entry.body = "<hidden>";
    }
    const MethodInfo* info = findMethod(method);
    if (info == nullptr) {
        mismatches.push_back("unknown method: " + method);
        return jsonAnswer(rpcError(-32601, "Method not found"), 404);
    }

    checkCallEnvelope(request, body, *info, mismatches);
    BodyVerdict verdict =
        checkCallBody(bodies_, method, body, request.body, signInPageAddress(), data_.password);
    mismatches.insert(mismatches.end(), verdict.mismatches.begin(), verdict.mismatches.end());
    if (!verdict.known) {
        mismatches.push_back("method not served by the stand-in: " + method);
        return jsonAnswer(rpcError(-32601, "Method not found"), 404);
    }

    if (method != kAuthenticateMethod) {
        std::lock_guard lock(sessionsMutex_);
        if (!hasCookie(request, kSessionCookie, sessions_)) {
            mismatches.push_back("no session");
            return jsonAnswer(rpcError(-32000, "Пользователь не авторизован"), 401);
        }
    }

    exchange.fault = faultFor(data_, FaultProbe{method, request.path, request.target,
                                                hostWithoutPort(exchange.entry.host), request.body,
                                                exchange.entry.arrival.attempt});
    if (exchange.fault != nullptr) {
        if (auto replacement = replacementAnswer(*exchange.fault)) {
            return std::move(*replacement);
        }
    }
    return answerMethod(method, request, verdict.values, exchange.fault, exchange);
}

namespace {

// The data file's list that answers an optional-record method, or null for other methods.
const char* companyRecordList(const std::string& method, const CallValues& values) {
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

Answer DirectoryService::answerMethod(const std::string& method, const httplib::Request& request,
                                      const CallValues& values, const Fault* fault,
                                      Exchange& exchange) {
    if (method == kAuthenticateMethod) {
        // The sign-in page is fetched first; its cookie must come back with the sign-in.
        bool visitedSignInPage = false;
        {
            std::lock_guard lock(sessionsMutex_);
            visitedSignInPage = hasCookie(request, kSignInPageCookie, signInPageVisits_);
        }
        if (!visitedSignInPage) {
            exchange.entry.mismatches.push_back("no cookie from the sign-in page (" +
                                                std::string(kSignInPageCookie) + ")");
        }
        return answerAuthenticate(values);
    }
    if (method == kCardReadMethod) {
        return answerCard(values, fault);
    }
    if (method == kContactsMethod) {
        return answerContacts(values);
    }
    if (const char* list = companyRecordList(method, values)) {
        const Company* company = values.companyId ? companyById(*values.companyId) : nullptr;
        return jsonAnswer(
            rpcResult(company != nullptr ? companyRecordsResult(*company, list) : Json()));
    }
    return answerSearch(method, values, fault);
}

Answer DirectoryService::answerAuthenticate(const CallValues& values) {
    if (values.login != data_.login || values.password != data_.password) {
        // Refused without an HTTP error, as the service does.
        return jsonAnswer(rpcError(-32000, "Неверный логин или пароль"));
    }
    const std::string token = newToken();
    {
        std::lock_guard lock(sessionsMutex_);
        sessions_.insert(token);
    }
    Answer answer = jsonAnswer(rpcResult(authenticateResult("https://" + serviceHost_ + "/")));
    answer.headers.emplace_back("Set-Cookie",
                                std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly");
    return answer;
}

Answer DirectoryService::answerSearch(const std::string& method, const CallValues& values,
                                      const Fault* fault) {
    std::vector<const Company*> found;
    for (const Company& company : data_.companies) {
        bool matches = false;
        if (method == kListCompanyMethod) {
            matches = listMatches(company.regions, values.regionCode) &&
                      listMatches(company.categories, values.categoryCode);
        } else if (values.byTaxpayerNumber) {
            matches = rowFieldText(company, "ИНН") == values.taxpayerNumber;
        } else {
            matches = listMatches(company.regions, values.regionCode) &&
                      listMatches(company.okvedCodes, values.okvedCode);
        }
        if (matches) {
            found.push_back(&company);
        }
    }
    std::vector<const Company*> page;
    if (method == kListCompanyMethod) {
        page = pageOf(found, values.page, kListCompanyPageSize);
    } else if (values.byTaxpayerNumber) {
        page = pageOf(found, 0, kAddresseePageSize);
    } else {
        page = pageOf(found, values.page, kAddresseePageSize);
    }
    const Json sampleRow = data_.companies.empty() ? Json() : data_.companies.front().row;
    const std::string omitted =
        fault != nullptr && fault->kind == "missing_field" ? fault->field : "";
    return jsonAnswer(rpcResult(searchResult(page, sampleRow, omitted)));
}

Answer DirectoryService::answerCard(const CallValues& values, const Fault* fault) {
    const Company* company = values.companyId ? companyById(*values.companyId) : nullptr;
    if (company == nullptr || company->card.is_null()) {
        return jsonAnswer(rpcResult(Json()));
    }
    const bool withoutState = fault != nullptr && fault->kind == "no_state";
    return jsonAnswer(rpcResult(cardResult(*company, withoutState)));
}

Answer DirectoryService::answerContacts(const CallValues& values) {
    const Company* company = values.companyId ? companyById(*values.companyId) : nullptr;
    if (company == nullptr) {
        return jsonAnswer(rpcResult(Json()));
    }
    return jsonAnswer(rpcResult(contactsResult(*company)));
}

bool DirectoryService::hasCookie(const httplib::Request& request, const std::string& name,
                                 const std::set<std::string>& validValues) const {
    for (const auto& [cookieName, value] : requestCookies(request)) {
        if (cookieName == name && validValues.count(value) != 0) {
            return true;
        }
    }
    return false;
}

std::string DirectoryService::newToken() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) {
        token += kHex[generator() % 16];
    }
    return token;
}

std::string DirectoryService::signInPageAddress() const {
    return "https://" + serviceHost_ + "/auth-online/?ret=" + serviceHost_ + "/";
}

const Company* DirectoryService::companyById(std::int64_t id) const {
    const std::string idText = std::to_string(id);
    for (const Company& company : data_.companies) {
        if (rowFieldText(company, "ИдентификаторСПП") == idText) {
            return &company;
        }
    }
    return nullptr;
}

}  // namespace standin
