// The stop signals of platform/stop_signals.h on Linux and the other POSIX systems: SIGINT, SIGTERM
// and SIGHUP, blocked and taken by sigtimedwait.

#include <pthread.h>

#include <csignal>
#include <ctime>

#include "platform/stop_signals.h"

namespace orgvizor {
namespace {

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

StopSignals::StopSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int StopSignals::Wait(int ms) {
    const sigset_t set = StopSet();
    const timespec step{ms / 1000, static_cast<long>(ms % 1000) * 1000 * 1000};
    const int signal = sigtimedwait(&set, nullptr, &step);
    return signal > 0 ? signal : 0;
}

bool StopSignals::EndsSoon(int signal) {
    return signal == SIGTERM || signal == SIGHUP;
}

}  // namespace orgvizor
