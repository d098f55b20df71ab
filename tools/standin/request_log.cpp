/*
 * Numbers incoming requests and writes both logs as JSON lines. ArrivalBook hands out an Arrival,
 * which the caller puts into its LogEntry and later passes to RequestLog, so the two logs can be
 * joined by seq. Both write through a LineFile, whose mutex keeps the lines of concurrent handler
 * threads apart.
 */
#include "request_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include <nlohmann/json.hpp>

namespace standin {

std::int64_t SteadyMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

LineFile::LineFile(const std::string& path) {
    if (path.empty()) {
        return;
    }
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open log file " + path);
    }
}

LineFile::~LineFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void LineFile::Write(const std::string& line) {
    // Read without the lock because the descriptor is set in the constructor and not changed
    // afterwards.
    if (fd_ < 0) {
        return;
    }
    std::lock_guard lock(mutex_);
    // One write call per line where possible, so a reader never sees two lines interleaved.
    std::size_t written = 0;
    // write may accept only part of the line; the loop then continues from the first unwritten
    // byte, still under the lock.
    while (written < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Any other failure drops the rest of the line silently, so a full disk does not fail the
        // request being logged.
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

namespace {

using Json = nlohmann::ordered_json;

// Texts from a request need not be valid UTF-8; such bytes are logged as U+FFFD.
std::string JsonLine(const Json& line) {
    // Indent -1 gives compact output, and line breaks inside strings are escaped, so an entry
    // stays on one line.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

ArrivalBook::ArrivalBook(const std::string& logPath) : log_(logPath) {}

Arrival ArrivalBook::Record(const std::string& identity, const ArrivalNote& note) {
    const std::int64_t now = SteadyMicroseconds();
    Arrival arrival;
    {
        std::lock_guard lock(mutex_);
        // Number and count change under one lock. A new identity starts at zero, so arrivals A, B,
        // A get seq 1, 2, 3 and attempts 1, 1, 2.
        arrival = Arrival{nextSeq_++, now, ++counts_[identity]};
    }
    Json line = Json::object();
    line["seq"] = arrival.seq;
    line["recv_ms"] = arrival.receivedUs / 1000;
    line["server"] = note.server;
    line["http"] = note.http;
    line["path"] = note.path;
    line["host"] = note.host;
    line["called"] = note.calledMethod;
    // Written after the book's lock is released, so lines may land out of seq order when requests
    // overlap; seq is the order to rely on.
    log_.Write(JsonLine(line));
    return arrival;
}

RequestLog::RequestLog(const std::string& path) : file_(path) {}

RequestLog::~RequestLog() = default;

namespace {

std::string EntryLine(const LogEntry& entry) {
    Json line = Json::object();
    line["seq"] = entry.arrival.seq;
    // Integer division cuts off the remainder: 1234567 microseconds become 1234. The full values
    // follow as recv_us and done_us.
    line["recv_ms"] = entry.arrival.receivedUs / 1000;
    line["done_ms"] = entry.doneUs / 1000;
    line["http"] = entry.http;
    line["path"] = entry.path;
    line["host"] = entry.host;
    line["method"] = entry.method ? Json(*entry.method) : Json();
    line["attempt"] = entry.arrival.attempt;
    line["fault"] = entry.fault ? Json(*entry.fault) : Json();
    line["mismatches"] = entry.mismatches;
    line["body"] = entry.body;
    line["server"] = entry.server;
    line["status"] = entry.status;
    line["recv_us"] = entry.arrival.receivedUs;
    line["done_us"] = entry.doneUs;
    return JsonLine(line);
}

}  // namespace

void RequestLog::Write(const LogEntry& entry) {
    file_.Write(EntryLine(entry));
}

}  // namespace standin
