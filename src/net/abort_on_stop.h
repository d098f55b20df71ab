#pragma once

#include <functional>

#include "common/run_flags.h"
#include "net/http_client.h"

namespace orgvizor {

// For as long as it lives, a client's transfers end at once when `stopping` says so: the check
// is the client's abort check, asked before each request leaves, and a stop of the run wakes a
// transfer that waits for data. `stopping` must be true once the flags ask to stop; it may also
// count other reasons (then whoever sets them calls HttpClient::Wake).
class AbortOnStop {
  public:
    AbortOnStop(HttpClient& http, RunFlags& flags, std::function<bool()> stopping);
    ~AbortOnStop();
    AbortOnStop(const AbortOnStop&) = delete;
    AbortOnStop& operator=(const AbortOnStop&) = delete;

  private:
    HttpClient& http_;
    StopWake wake_;
};

}  // namespace orgvizor
