#pragma once

#include <atomic>

#include "common/tick_clock.h"

namespace orgvizor {

// The stop and pause requests: set by the controls (or a signal), read by the running engine.
struct RunFlags {
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> pauseRequested{false};

    bool Stopping() const { return stopRequested.load(); }
};

// While a pause is requested and `stopping` says no, sleeps in steps of 100 ms; returns at once
// otherwise.
template <typename Stopping>
void WaitWhilePaused(const RunFlags& flags, TickClock& clock, Stopping stopping) {
    while (flags.pauseRequested.load() && !stopping()) {
        clock.Sleep(100);
    }
}

// The same until the run's stop.
inline void WaitWhilePaused(const RunFlags& flags, TickClock& clock) {
    WaitWhilePaused(flags, clock, [&flags] { return flags.Stopping(); });
}

// The settings that a run reads afresh each time it needs them, since the user may change them
// while the run goes on.
class LiveSettings {
  public:
    virtual ~LiveSettings() = default;
    virtual int IntervalSeconds() const = 0;
    virtual int ScanPagesLimit() const = 0;
};

}  // namespace orgvizor
