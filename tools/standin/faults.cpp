/*
 * Decides whether a request gets an injected fault and applies it. FaultFor tries the listed
 * faults first and then a seeded random draw. The chosen fault acts in one of two ways:
 * ReplacementAnswer supplies a whole answer, or AlterAnswer delays, cuts or breaks off an existing
 * one. No state is kept between requests, so the same data and probe give the same choice.
 */
#include "faults.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "answers.h"

namespace standin {

namespace {

// No attempts list means every attempt; a list that is present but empty selects none.
bool AttemptSelected(const Fault& fault, int attempt) {
    if (!fault.attempts) {
        return true;
    }
    return std::find(fault.attempts->begin(), fault.attempts->end(), attempt) !=
           fault.attempts->end();
}

// An empty host fits any host. A fault with a method ignores its path; one without a method fits
// only requests that carry none.
bool RequestSelected(const Fault& fault, const FaultProbe& probe) {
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
std::size_t Utf8BoundaryAtOrBefore(const std::string& text, std::size_t at) {
    // Bytes of the form 10xxxxxx continue a character. If the cut falls on the second byte of a
    // two-byte letter, it moves back one, dropping the whole letter.
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        --at;
    }
    return at;
}

// FNV-1a over the bytes, from a running hash.
std::uint64_t Fnv1a(std::uint64_t hash, const std::string& bytes) {
    for (const char c : bytes) {
        // Without the cast, a negative char would sign-extend and flip the upper bits too, making
        // draws depend on the platform.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// SplitMix64's finaliser: spreads the hash's bits so that its top bits are uniform.
std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// A number in [0, 1) that depends only on the seed and what identifies the request.
double RequestDraw(std::uint64_t seed, const FaultProbe& probe) {
    std::uint64_t hash = Mix(seed ^ 0xcbf29ce484222325ull);
    hash = Fnv1a(hash, probe.method + "\n" + probe.target + "\n");
    hash = Fnv1a(hash, probe.body);
    // Including the attempt gives a retry of the same request its own draw.
    hash = Fnv1a(hash, "\n" + std::to_string(probe.attempt));
    // The shift leaves 53 bits, which a double holds exactly, so the result cannot round up to 1.
    return static_cast<double>(Mix(hash) >> 11) * 0x1.0p-53;
}

}  // namespace

std::string HostWithoutPort(const std::string& host) {
    const auto colon = host.rfind(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

// The first match in list order wins, so narrower faults must stand before broader ones. The
// pointer refers into the list.
const Fault* FindFault(const std::vector<Fault>& faults, const FaultProbe& probe) {
    for (const Fault& fault : faults) {
        if (RequestSelected(fault, probe) &&
            probe.body.find(fault.bodyContains) != std::string::npos &&
            AttemptSelected(fault, probe.attempt)) {
            return &fault;
        }
    }
    return nullptr;
}

const Fault* PickRandomFault(const RandomFaults& random, const FaultProbe& probe) {
    if (random.faults.empty() || probe.method.empty()) {
        return nullptr;
    }
    if (!random.methods.empty() && std::find(random.methods.begin(), random.methods.end(),
                                             probe.method) == random.methods.end()) {
        return nullptr;
    }
    const double draw = RequestDraw(random.seed, probe);
    double upTo = 0;
    for (const Fault& fault : random.faults) {
        // Rates add up to adjoining ranges: with 0.1 and 0.05, a draw of 0.07 takes the first
        // fault, 0.12 the second, and 0.4 none.
        upTo += fault.rate;
        if (draw < upTo) {
            return &fault;
        }
    }
    return nullptr;
}

const Fault* FaultFor(const StandinData& data, const FaultProbe& probe) {
    const Fault* listed = FindFault(data.faults, probe);
    return listed != nullptr ? listed : PickRandomFault(data.randomFaults, probe);
}

std::optional<Answer> ReplacementAnswer(const Fault& fault) {
    if (fault.kind == "status") {
        return TextAnswer(fault.status,
                          "Injected failure: HTTP status " + std::to_string(fault.status));
    }
    if (fault.kind == "not_json") {
        return HtmlAnswer("<html>oops</html>");
    }
    if (fault.kind == "no_result") {
        Json answer = Json::object();
        answer["jsonrpc"] = "2.0";
        answer["id"] = 1;
        return JsonAnswer(answer);
    }
    // No value means the normal answer is still needed.
    return std::nullopt;
}

void AlterAnswer(const Fault& fault, Answer& answer) {
    if (fault.kind == "slow") {
        // Blocks the calling thread, so a lock held by the caller stays held throughout.
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
    } else if (fault.kind == "truncated") {
        answer.body.resize(Utf8BoundaryAtOrBefore(answer.body, answer.body.size() / 2));
    } else if (fault.kind == "drop") {
        answer.breakOffMidway = true;
    }
}

}  // namespace standin
