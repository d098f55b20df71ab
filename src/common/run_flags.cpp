#include "common/run_flags.h"

#include <chrono>

namespace orgvizor {

void RunFlags::RequestStop() {
    const std::lock_guard lock(mutex_);
    stopRequested_ = true;
    pauseRequested = false;
    stopped_.notify_all();
    // Under the lock, so that a wake is never called after its StopWake has gone.
    for (const auto& wake : wakes_) {
        wake();
    }
}

void RunFlags::RequestStopBeforeExit() {
    exitNear_ = true;  // before the stop, which the run may take at once
    RequestStop();
}

void RunFlags::Reset() {
    const std::lock_guard lock(mutex_);
    stopRequested_ = false;
    exitNear_ = false;
    pauseRequested = false;
}

void RunFlags::WaitForStop(int milliseconds) const {
    std::unique_lock lock(mutex_);
    stopped_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                      [this] { return stopRequested_.load(); });
}

StopWake::StopWake(RunFlags& flags, std::function<void()> wake) : flags_(flags) {
    const std::lock_guard lock(flags_.mutex_);
    at_ = flags_.wakes_.insert(flags_.wakes_.end(), std::move(wake));
}

StopWake::~StopWake() {
    const std::lock_guard lock(flags_.mutex_);
    flags_.wakes_.erase(at_);
}

}  // namespace orgvizor
