// The request log: one JSON object per request on its own line, written and flushed as soon as
// the answer is ready, so that a test can read it while the stand-in runs.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// Milliseconds of the one steady clock that every time stamp of the log uses.
std::int64_t SteadyMilliseconds();

struct Arrival {
    std::int64_t seq = 0;
    std::int64_t receivedMs = 0;
    int attempt = 0;  // how many times this exact request has arrived, this one included
};

// Numbers the requests in order of arrival and counts repeats of identical requests.
class ArrivalBook {
  public:
    Arrival Record(const std::string& identity);

  private:
    std::mutex mutex_;
    std::int64_t nextSeq_ = 1;
    std::map<std::string, int> counts_;
};

struct LogEntry {
    Arrival arrival;
    std::int64_t doneMs = 0;
    std::string server;  // "service" (HTTPS) or "site" (plain HTTP)
    std::string http;
    std::string path;
    std::string host;
    std::optional<std::string> method;
    std::optional<std::string> fault;
    std::vector<std::string> mismatches;
    std::string body;
    int status = 0;
};

class RequestLog {
  public:
    // An empty path gives a log that writes nothing. An existing file is replaced.
    explicit RequestLog(const std::string& path);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void Write(const LogEntry& entry);

  private:
    int fd_ = -1;
    std::mutex mutex_;
};

}  // namespace standin
