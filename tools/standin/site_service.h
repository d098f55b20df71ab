// The stand-in for the companies' own web sites: plain HTTP, answered by the Host header
// (without port) and the request target from the data file's "sites".
#pragma once

#include <httplib.h>

#include "request_log.h"
#include "standin_data.h"

namespace standin {

class SiteService {
  public:
    SiteService(const StandinData& data, RequestLog& log, ArrivalBook& arrivals);

    void Install(httplib::Server& server);

  private:
    void HandleGet(const httplib::Request& request, httplib::Response& response);
    const SitePage* FindPage(const std::string& host, const std::string& target) const;

    const StandinData& data_;
    RequestLog& log_;
    ArrivalBook& arrivals_;
};

}  // namespace standin
