// Checks of the request headers that the client must send.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <httplib.h>

#include "method_table.h"

namespace standin {

// Accept and User-Agent: the HTTP client sends these on every request.
void CheckBrowserHeaders(const httplib::Request& request, std::vector<std::string>& mismatches);

// The three "x-" headers of the method and the content type of a method call.
void CheckCallHeaders(const httplib::Request& request, const MethodInfo& method,
                      std::vector<std::string>& mismatches);

// Exactly one header of that name with exactly that value.
void CheckHeader(const httplib::Request& request, const std::string& name,
                 const std::string& expected, std::vector<std::string>& mismatches);

// Cookie name and value pairs of all Cookie headers of a request.
std::vector<std::pair<std::string, std::string>> RequestCookies(const httplib::Request& request);

}  // namespace standin
