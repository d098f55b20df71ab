// The practical limit of service calls on this machine: posts the method calls of a stand-in
// request log again, in order, over one kept-alive HTTPS connection with plain libcurl and the
// header lines the client sends, and reports the rate and the CPU time.
//
//   curl_post_loop --requests FILE --host localhost:PORT --ca CA.pem --cookie sid=TOKEN
//                  [--through-client 1]
//
// With --through-client 1 the same calls go through the program's own HttpClient (its options,
// cookie store and answer decoding into text) instead of the bare handle, which tells the
// client's share of a run's cost from the rest of the engine's.
//
// FILE holds request log lines of the stand-in (JSON Lines); its HTTPS method calls, apart from
// the sign-in, are posted. The header lines come from the client's own method table, so the
// stand-in's checks pass exactly as for the client. Nothing is decoded: an answer only has to
// arrive with status 200.

#include <curl/curl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory_client/service_call.h"
#include "net/http_client.h"

namespace {

struct Call {
    std::string url;
    std::string body;
    curl_slist* headers = nullptr;  // shared by the calls of one method; owned by the table
    const orgvizor::ServiceMethod* method = nullptr;
};

struct Arguments {
    std::string requests;
    std::string host;
    std::string ca;
    std::string cookie;
    std::string throughClient;
};

const orgvizor::ServiceMethod* MethodNamed(const std::string& name) {
    using namespace orgvizor::methods;
    for (const orgvizor::ServiceMethod* method :
         {&kListCompany, &kAddresseeList, &kCardRead, &kContacts, &kExtraActivities, &kLicences,
          &kSroMemberships, &kCourtCases, &kFleet}) {
        if (method->name.toStdString() == name) {
            return method;
        }
    }
    return nullptr;
}

// The header list of each method, built once, in the order the client's HTTP client adds them.
class HeaderTable {
  public:
    ~HeaderTable() {
        for (auto& [name, list] : lists_) {
            curl_slist_free_all(list);
        }
    }
    curl_slist* For(const orgvizor::ServiceMethod& method) {
        const std::string key = method.name.toStdString();
        auto found = lists_.find(key);
        if (found != lists_.end()) {
            return found->second;
        }
        curl_slist* list = nullptr;
        for (const QByteArray& line : orgvizor::MethodHeaders(method)) {
            list = curl_slist_append(list, line.constData());
        }
        list = curl_slist_append(list, orgvizor::kAcceptHeaderLine);
        list = curl_slist_append(list, "Expect:");
        lists_[key] = list;
        return list;
    }

  private:
    std::map<std::string, curl_slist*> lists_;
};

std::vector<Call> ReadCalls(const Arguments& args, HeaderTable& headers) {
    std::ifstream file(args.requests);
    std::vector<Call> calls;
    std::string line;
    while (std::getline(file, line)) {
        const auto entry = nlohmann::json::parse(line);
        if (entry.value("server", "") != "service" || entry.value("http", "") != "POST" ||
            !entry["method"].is_string()) {
            continue;
        }
        const orgvizor::ServiceMethod* method = MethodNamed(entry["method"].get<std::string>());
        if (method == nullptr) {
            continue;  // the sign-in, which carries no reusable body
        }
        calls.push_back({"https://" + args.host + entry["path"].get<std::string>(),
                         entry["body"].get<std::string>(), headers.For(*method), method});
    }
    return calls;
}

size_t Collect(char* data, size_t size, size_t count, void* answer) {
    static_cast<std::string*>(answer)->append(data, size * count);
    return size * count;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

CURL* Connection(const Arguments& args, std::string& answer) {
    CURL* curl = curl_easy_init();
    const std::string agent = orgvizor::HttpClientSettings{}.userAgent.toStdString();
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CAINFO, args.ca.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());  // libcurl copies it
    curl_easy_setopt(curl, CURLOPT_COOKIE, args.cookie.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    return curl;
}

// The client opens its connection with the session test (GET /) before its first call.
bool OpenWithSessionTest(CURL* curl, const Arguments& args) {
    const std::string url = "https://" + args.host + "/";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    return curl_easy_perform(curl) == CURLE_OK;
}

bool Parse(int argc, char** argv, Arguments& args) {
    const std::map<std::string_view, std::string*> names{{"--requests", &args.requests},
                                                         {"--host", &args.host},
                                                         {"--ca", &args.ca},
                                                         {"--cookie", &args.cookie},
                                                         {"--through-client", &args.throughClient}};
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto found = names.find(argv[i]);
        if (found == names.end()) {
            return false;
        }
        *found->second = argv[i + 1];
    }
    return argc % 2 == 1 && !args.requests.empty() && !args.host.empty() && !args.ca.empty();
}

struct Outcome {
    int failures = 0;
    long connects = -1;  // new connections made for the calls; -1 when not known
};

Outcome BareLoop(const std::vector<Call>& calls, CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    Outcome outcome;
    outcome.connects = 0;  // stays 0 when the first connection was kept
    for (const Call& call : calls) {
        curl_easy_setopt(curl, CURLOPT_URL, call.url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, call.headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(call.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, call.body.data());
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK ||
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
            ++outcome.failures;
        }
        long made = 0;
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &made);
        outcome.connects += made;
    }
    return outcome;
}

Outcome ClientLoop(const std::vector<Call>& calls, orgvizor::HttpClient& client) {
    Outcome outcome;
    for (const Call& call : calls) {
        try {
            const auto answer =
                client.Post(QString::fromStdString(call.url), QByteArray::fromStdString(call.body),
                            orgvizor::MethodHeaders(*call.method));
            if (answer.status != 200) {
                ++outcome.failures;
            }
        } catch (const std::exception&) {
            ++outcome.failures;
        }
    }
    return outcome;
}

struct Measured {
    Outcome outcome;
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

template <typename Loop>
Measured Timed(Loop loop) {
    const double cpuStart = CpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    Measured measured{loop()};
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
    measured.wallSeconds = wall.count();
    measured.cpuSeconds = CpuSeconds() - cpuStart;
    return measured;
}

// Nothing when the connection cannot be opened.
std::optional<Measured> MeasureBareLoop(const Arguments& args, const std::vector<Call>& calls) {
    std::string answer;
    CURL* curl = Connection(args, answer);
    std::optional<Measured> measured;
    if (OpenWithSessionTest(curl, args)) {
        measured = Timed([&] { return BareLoop(calls, curl); });
    }
    curl_easy_cleanup(curl);
    return measured;
}

std::optional<Measured> MeasureClientLoop(const Arguments& args, const std::vector<Call>& calls) {
    orgvizor::HttpClientSettings settings;
    settings.caFile = QString::fromStdString(args.ca);
    orgvizor::HttpClient client(settings);
    client.RestoreCookie(QString::fromStdString(args.cookie) + "; Path=/",
                         QString::fromStdString(args.host));
    try {
        if (client.Get(QString::fromStdString("https://" + args.host + "/")).status != 200) {
            return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return Timed([&] { return ClientLoop(calls, client); });
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!Parse(argc, argv, args)) {
        std::fputs(
            "usage: curl_post_loop --requests FILE --host HOST:PORT --ca CA.pem "
            "[--cookie sid=TOKEN] [--through-client 1]\n",
            stderr);
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    HeaderTable headers;
    const std::vector<Call> calls = ReadCalls(args, headers);
    const bool throughClient = args.throughClient == "1";
    const std::optional<Measured> measured =
        calls.empty()
            ? std::nullopt
            : (throughClient ? MeasureClientLoop(args, calls) : MeasureBareLoop(args, calls));
    if (!measured) {
        std::fprintf(stderr, "curl_post_loop: no calls in %s, or no connection\n",
                     args.requests.c_str());
        return 1;
    }
    const Outcome& outcome = measured->outcome;
    const double wall = measured->wallSeconds;
    const double cpu = measured->cpuSeconds;
    const auto n = static_cast<double>(calls.size());
    std::printf(
        "%s: %zu calls in %.3f s wall, %.1f calls/s, CPU %.3f s = %.1f ms per 1000 calls, "
        "%d failed",
        throughClient ? "client loop" : "curl loop", calls.size(), wall, n / wall, cpu,
        cpu * 1e6 / n, outcome.failures);
    if (outcome.connects >= 0) {
        std::printf(", %ld new connection(s) after the first", outcome.connects);
    }
    std::printf("\n");
    return outcome.failures == 0 ? 0 : 1;
}
