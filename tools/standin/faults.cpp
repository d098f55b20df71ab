#include "faults.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "answers.h"

namespace standin {

namespace {

bool attemptSelected(const Fault& fault, int attempt) {
    if (!fault.attempts) {
        return true;
    }
    return std::find(fault.attempts->begin(), fault.attempts->end(), attempt) !=
           fault.attempts->end();
}

bool requestSelected(const Fault& fault, const FaultProbe& probe) {
    if (!fault.host.empty() && fault.host != probe.host) {
        return false;
    }
    if (!fault.method.empty()) {
        return fault.method == probe.method;
    }
    return probe.method.empty() && (fault.path == probe.path || fault.path == probe.target);
}

// Cutting inside a multi-byte character would make the answer fail as text before it fails
// as JSON; the fault is meant to test the second.
std::size_t utf8BoundaryAtOrBefore(const std::string& text, std::size_t at) {
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        --at;
    }
    return at;
}

}  // namespace

std::string hostWithoutPort(const std::string& host) {
    const auto colon = host.rfind(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

const Fault* findFault(const std::vector<Fault>& faults, const FaultProbe& probe) {
    for (const Fault& fault : faults) {
        if (requestSelected(fault, probe) &&
            probe.body.find(fault.bodyContains) != std::string::npos &&
            attemptSelected(fault, probe.attempt)) {
            return &fault;
        }
    }
    return nullptr;
}

std::optional<Answer> replacementAnswer(const Fault& fault) {
    if (fault.kind == "status") {
        return textAnswer(fault.status,
                          "Injected failure: HTTP status " + std::to_string(fault.status));
    }
    if (fault.kind == "not_json") {
        return htmlAnswer("<html>oops</html>");
    }
    if (fault.kind == "no_result") {
        Json answer = Json::object();
        answer["jsonrpc"] = "2.0";
        answer["id"] = 1;
        return jsonAnswer(answer);
    }
    return std::nullopt;
}

void alterAnswer(const Fault& fault, Answer& answer) {
    if (fault.kind == "slow") {
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
    } else if (fault.kind == "truncated") {
        answer.body.resize(utf8BoundaryAtOrBefore(answer.body, answer.body.size() / 2));
    } else if (fault.kind == "drop") {
        answer.breakOffMidway = true;
    }
}

}  // namespace standin
