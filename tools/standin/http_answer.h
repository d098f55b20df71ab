// An HTTP answer as the stand-in prepares it, and its delivery through cpp-httplib, including
// the deliberately broken delivery of the "drop" fault.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace standin {

struct Answer {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // Set-Cookie, Location, ...
    bool breakOffMidway = false;  // send the headers and half the body, then close
};

Answer JsonAnswer(const nlohmann::ordered_json& json, int status = 200);
Answer HtmlAnswer(std::string html, int status = 200);
Answer TextAnswer(int status, std::string text);

void Deliver(const Answer& answer, httplib::Response& response);

}  // namespace standin
