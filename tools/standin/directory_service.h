// The stand-in for the directory service's HTTPS side: the session test page, the sign-in page
// and SAP.Authenticate, and the JSON-RPC methods of the company searches, card and contacts.
// Every request is checked against what the client must send and written to the request log.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <httplib.h>

#include "body_check.h"
#include "http_answer.h"
#include "request_log.h"
#include "standin_data.h"

namespace standin {

class DirectoryService {
  public:
    DirectoryService(const StandinData& data, const BodyTemplates& bodies, RequestLog& log,
                     ArrivalBook& arrivals);

    // The host name with port under which the client reaches this server ("localhost:PORT"):
    // both the application host and the sign-in host.
    void SetServiceHost(std::string host);

    void Install(httplib::Server& server);

  private:
    struct Exchange;

    void HandleGet(const httplib::Request& request, httplib::Response& response);
    void HandlePost(const httplib::Request& request, httplib::Response& response);

    Exchange BeginExchange(const httplib::Request& request, const char* http);
    void Finish(Exchange& exchange, Answer answer, httplib::Response& response);

    Answer AnswerRootPage(const httplib::Request& request);
    Answer AnswerSignInPage(const httplib::Request& request, Exchange& exchange);
    Answer AnswerCall(const httplib::Request& request, Exchange& exchange);
    Answer AnswerMethod(const std::string& method, const httplib::Request& request,
                        const CallValues& values, const Fault* fault, Exchange& exchange);
    Answer AnswerAuthenticate(const CallValues& values);
    Answer AnswerSearch(const std::string& method, const CallValues& values, const Fault* fault);
    Answer AnswerCard(const CallValues& values, const Fault* fault);
    Answer AnswerContacts(const CallValues& values);

    bool HasCookie(const httplib::Request& request, const std::string& name,
                   const std::set<std::string>& validValues) const;
    std::string NewToken();
    std::string SignInPageAddress() const;
    const Company* CompanyById(std::int64_t id) const;

    const StandinData& data_;
    const BodyTemplates& bodies_;
    RequestLog& log_;
    ArrivalBook& arrivals_;
    std::string serviceHost_;
    // Company identifier -> the first company of the data file with it, built once: a run asks
    // for every company's card and contacts, and a scan per call grew with the data file.
    std::unordered_map<std::int64_t, const Company*> companiesById_;

    mutable std::mutex sessionsMutex_;
    std::set<std::string> sessions_;
    std::set<std::string> signInPageVisits_;
    // The cookies of new names set so far (data's new_cookies), answers on several threads.
    std::atomic<std::uint64_t> newCookiesSet_{0};
};

}  // namespace standin
