#include "http_answer.h"

#include <memory>

namespace standin {

Answer JsonAnswer(const nlohmann::ordered_json& json, int status) {
    Answer answer;
    answer.status = status;
    answer.contentType = "application/json; charset=utf-8";
    answer.body = json.dump();
    return answer;
}

Answer HtmlAnswer(std::string html, int status) {
    Answer answer;
    answer.status = status;
    answer.body = std::move(html);
    return answer;
}

Answer TextAnswer(int status, std::string text) {
    Answer answer;
    answer.status = status;
    answer.contentType = "text/plain; charset=utf-8";
    answer.body = std::move(text);
    return answer;
}

namespace {

// The announced length is the whole body, but only its first half is written; the provider
// then reports failure, and cpp-httplib closes the connection. The client sees the answer
// end early: a transport error, not an HTTP status.
void DeliverBrokenOff(const Answer& answer, httplib::Response& response) {
    auto body = std::make_shared<const std::string>(answer.body);
    response.set_content_provider(
        body->size(), answer.contentType,
        [body](std::size_t offset, std::size_t /*length*/, httplib::DataSink& sink) {
            if (offset == 0) {
                sink.write(body->data(), body->size() / 2);
            }
            return false;
        });
}

}  // namespace

void Deliver(const Answer& answer, httplib::Response& response) {
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) {
        response.set_header(name, value);
    }
    if (answer.breakOffMidway) {
        DeliverBrokenOff(answer, response);
    } else {
        response.set_content(answer.body, answer.contentType);
    }
}

}  // namespace standin
