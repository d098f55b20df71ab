#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>

#include "common/tick_clock.h"

namespace orgvizor {

// The stop and pause requests: set by the controls (or a signal), read by the running engine.
// A stop is requested through RequestStop alone, so that whatever waits for it is woken at once:
// the engine's sleeps (through TickClock::SleepUnlessStopped) and the transfers under way (each
// HTTP client registers a wake with StopWake).
class RunFlags {
  public:
    std::atomic<bool> pauseRequested{false};

    bool Stopping() const { return stopRequested_.load(); }

    // Sets the stop, clears the pause, and wakes the sleeps and every registered wake. Safe
    // from any thread.
    void RequestStop();

    // The same, for a program about to be ended by the system (its console closed, the
    // session's end): the run writes its log's end before the workbook, which may not get made
    // in the time left.
    void RequestStopBeforeExit();
    bool ExitNear() const { return exitNear_.load(); }

    // Clears the stop and the pause for a new run.
    void Reset();

    // Waits until a stop is requested or `milliseconds` have passed.
    void WaitForStop(int milliseconds) const;

  private:
    friend class StopWake;

    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> exitNear_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable stopped_;
    std::list<std::function<void()>> wakes_;  // under mutex_
};

// Registers a function that RequestStop calls, on the stopping thread, for as long as this
// object lives: it must be quick and safe from any thread (HttpClient::Wake is both).
class StopWake {
  public:
    StopWake(RunFlags& flags, std::function<void()> wake);
    ~StopWake();
    StopWake(const StopWake&) = delete;
    StopWake& operator=(const StopWake&) = delete;

  private:
    RunFlags& flags_;
    std::list<std::function<void()>>::iterator at_;
};

// While a pause is requested and `stopping` says no, sleeps in steps of 100 ms (a stop of the
// run ends a step at once); returns at once otherwise.
template <typename Stopping>
void WaitWhilePaused(const RunFlags& flags, TickClock& clock, Stopping stopping) {
    while (flags.pauseRequested.load() && !stopping()) {
        clock.SleepUnlessStopped(100, flags);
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
