/*
 * Installs the client's abort check on construction and empties it on destruction, before the
 * member wake_ goes.
 */
#include "net/abort_on_stop.h"

#include <utility>

namespace orgvizor {

AbortOnStop::AbortOnStop(HttpClient& http, RunFlags& flags, std::function<bool()> stopping)
    : http_(http), wake_(flags, [&http] { http.Wake(); }) {
    http_.SetAbortCheck(std::move(stopping));
}

AbortOnStop::~AbortOnStop() {
    http_.SetAbortCheck({});
}

}  // namespace orgvizor
