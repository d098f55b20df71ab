// The stand-in for the directory service's HTTPS side: the session test page, the sign-in page
// and SAP.Authenticate, and the JSON-RPC methods of the company searches, card and contacts.
// Every request is checked against what the client must send and written to the request log.
#pragma once

#include <mutex>
#include <set>
#include <string>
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
    void setServiceHost(std::string host);

    void install(httplib::Server& server);

  private:
    struct Exchange;

    void handleGet(const httplib::Request& request, httplib::Response& response);
    void handlePost(const httplib::Request& request, httplib::Response& response);

    Exchange beginExchange(const httplib::Request& request, const char* http);
    void finish(Exchange& exchange, Answer answer, httplib::Response& response);

    Answer answerRootPage(const httplib::Request& request);
    Answer answerSignInPage(const httplib::Request& request, Exchange& exchange);
    Answer answerCall(const httplib::Request& request, Exchange& exchange);
    Answer answerMethod(const std::string& method, const httplib::Request& request,
                        const CallValues& values, const Fault* fault, Exchange& exchange);
    Answer answerAuthenticate(const CallValues& values);
    Answer answerSearch(const std::string& method, const CallValues& values, const Fault* fault);
    Answer answerCard(const CallValues& values, const Fault* fault);
    Answer answerContacts(const CallValues& values);

    bool hasCookie(const httplib::Request& request, const std::string& name,
                   const std::set<std::string>& validValues) const;
    std::string newToken();
    std::string signInPageAddress() const;
    const Company* companyById(std::int64_t id) const;

    const StandinData& data_;
    const BodyTemplates& bodies_;
    RequestLog& log_;
    ArrivalBook& arrivals_;
    std::string serviceHost_;

    mutable std::mutex sessionsMutex_;
    std::set<std::string> sessions_;
    std::set<std::string> signInPageVisits_;
};

}  // namespace standin
