/*
 * Blocked signals stay pending until Wait takes one, so no handler interrupts other code.
 */
#include "app/stop_signals.h"

#include <pthread.h>

#include <csignal>
#include <ctime>

namespace orgvizor {

StopSignals::StopSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    sigaddset(&set_, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
}

int StopSignals::Wait(int ms) {
    // 1500 ms becomes 1 s and 500000000 ns, keeping the nanoseconds below one second.
    const timespec step{ms / 1000, static_cast<long>(ms % 1000) * 1000 * 1000};
    const int signal = sigtimedwait(&set_, nullptr, &step);
    return signal > 0 ? signal : 0;
}

}  // namespace orgvizor
