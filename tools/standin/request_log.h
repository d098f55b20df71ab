// The request log: one JSON object per request on its own line, written and flushed as soon as
// the answer is ready, so that a test can read it while the stand-in runs. Beside it, the
// arrivals log gets a line as soon as a request has been read, before any delay of its answer.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// Microseconds of the one steady clock that every time stamp of the log uses; the millisecond
// stamps are the same clock's microseconds divided by 1000.
std::int64_t SteadyMicroseconds();

// Appends whole lines to a file with one write call each; an empty path writes nothing. An
// existing file is replaced.
class LineFile {
  public:
    explicit LineFile(const std::string& path);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    void Write(const std::string& line);

  private:
    int fd_ = -1;
    std::mutex mutex_;
};

struct Arrival {
    std::int64_t seq = 0;
    std::int64_t receivedUs = 0;
    int attempt = 0;  // how many times this exact request has arrived, this one included
};

// What the arrivals log tells of a request.
struct ArrivalNote {
    std::string server;  // "service" or "site"
    std::string http;
    std::string path;
    std::string host;
    std::string calledMethod;  // the x-calledmethod header of a call; empty for others
};

// Numbers the requests in order of arrival and counts repeats of identical requests; with a
// path, logs each arrival there at once (JSON Lines: seq, recv_ms and the note's members).
class ArrivalBook {
  public:
    explicit ArrivalBook(const std::string& logPath = {});
    Arrival Record(const std::string& identity, const ArrivalNote& note);

  private:
    LineFile log_;
    std::mutex mutex_;
    std::int64_t nextSeq_ = 1;
    std::map<std::string, int> counts_;
};

struct LogEntry {
    Arrival arrival;
    std::int64_t doneUs = 0;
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
    LineFile file_;
};

}  // namespace standin
