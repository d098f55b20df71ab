// Reads a stretch of the stand-in's request log and prints the rate of its method calls as the
// stand-in saw them: from the arrival of the first call to the answer of the last.
//
//   request_log_rate FILE
//
// Counted are the HTTPS method calls apart from the sign-in; the session test and the sign-in
// page (GETs) are not calls. Prints one line:
//   calls N window_ms W rate R mismatched M failed F turnaround_us T server_us S
// T is the median of the client's own time between an answer and its next call (the next call's
// arrival minus the answer's readiness, both transfers on loopback included), S the median of
// the stand-in's time per call: together about the time a call takes, and T is the client's
// share, which a loaded machine disturbs far less than the rate.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

std::int64_t Median(std::vector<std::int64_t> values) {
    if (values.empty()) {
        return 0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: request_log_rate FILE\n", stderr);
        return 2;
    }
    std::ifstream file(argv[1]);
    std::string line;
    long calls = 0;
    long mismatched = 0;
    long failed = 0;
    std::int64_t first = -1;
    std::int64_t last = -1;
    std::int64_t lastDoneUs = -1;
    std::vector<std::int64_t> turnarounds;
    std::vector<std::int64_t> serverTimes;
    while (std::getline(file, line)) {
        const auto entry = nlohmann::json::parse(line);
        if (entry.value("server", "") != "service" || entry.value("http", "") != "POST" ||
            entry["method"] == "SAP.Authenticate") {
            continue;
        }
        ++calls;
        if (first < 0) {
            first = entry["recv_ms"].get<std::int64_t>();
        }
        last = entry["done_ms"].get<std::int64_t>();
        const auto receivedUs = entry["recv_us"].get<std::int64_t>();
        const auto doneUs = entry["done_us"].get<std::int64_t>();
        if (lastDoneUs >= 0) {
            turnarounds.push_back(receivedUs - lastDoneUs);
        }
        serverTimes.push_back(doneUs - receivedUs);
        lastDoneUs = doneUs;
        mismatched += entry["mismatches"].empty() ? 0 : 1;
        failed += entry["status"].get<int>() == 200 ? 0 : 1;
    }
    if (calls == 0) {
        std::fprintf(stderr, "request_log_rate: no method calls in %s\n", argv[1]);
        return 1;
    }
    const std::int64_t window = last - first;
    const double rate = window > 0 ? static_cast<double>(calls) * 1000.0 / window : 0.0;
    std::printf(
        "calls %ld window_ms %lld rate %.1f mismatched %ld failed %ld turnaround_us %lld "
        "server_us %lld\n",
        calls, static_cast<long long>(window), rate, mismatched, failed,
        static_cast<long long>(Median(turnarounds)), static_cast<long long>(Median(serverTimes)));
    return 0;
}
