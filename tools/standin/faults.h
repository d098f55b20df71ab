// Fault injection: which configured fault hits a request, and what it does to the answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http_answer.h"
#include "standin_data.h"

namespace standin {

// Host name without its port: "localhost:8443" gives "localhost".
std::string HostWithoutPort(const std::string& host);

// What identifies a request for fault matching.
struct FaultProbe {
    std::string method;  // JSON-RPC method; empty for GETs
    std::string path;    // path without query
    std::string target;  // path with query
    std::string host;    // Host header without port
    const std::string& body;
    int attempt = 0;
};

// The first fault of the list that applies to the request, or null.
const Fault* FindFault(const std::vector<Fault>& faults, const FaultProbe& probe);

// The random fault that the request's hash picks, or null. Only method calls are hit.
const Fault* PickRandomFault(const RandomFaults& random, const FaultProbe& probe);

// The listed fault that applies, else the random one, else null.
const Fault* FaultFor(const StandinData& data, const FaultProbe& probe);

// The answer that replaces the normal one ("status", "not_json", "no_result"); none for the
// kinds that alter the normal answer instead.
std::optional<Answer> ReplacementAnswer(const Fault& fault);

// Applies the kinds that act on a ready answer: "slow" waits, "truncated" cuts the body in
// half, "drop" breaks the delivery off midway.
void AlterAnswer(const Fault& fault, Answer& answer);

}  // namespace standin
