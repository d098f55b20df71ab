/*
 * Reads the monotonic clock, sleeps with or without heed to a stop, and turns tick counts into the
 * numbers of file names.
 */
#include "common/tick_clock.h"

#include <chrono>
#include <thread>

#include "common/run_flags.h"

namespace orgvizor {

uint32_t SteadyTickClock::TickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // Keeps the low 32 bits: 4294967301 ms gives 5. The unsigned difference of two counts stays
    // right across one wrap.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void SteadyTickClock::Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void TickClock::SleepUnlessStopped(int milliseconds, const RunFlags& flags) {
    if (!flags.Stopping()) {
        Sleep(milliseconds);
    }
}

void SteadyTickClock::SleepUnlessStopped(int milliseconds, const RunFlags& flags) {
    flags.WaitForStop(milliseconds);
}

QString TickAsSignedText(uint32_t tick) {
    // Counts from 2^31 on come out negative: 4294967295 gives "-1".
    return QString::number(static_cast<int32_t>(tick));
}

std::function<QString(uint32_t step)> TickNamedSeries(const QString& folder, const QString& prefix,
                                                      uint32_t tick, const QString& suffix) {
    // Captures copies, since the function outlives this call's arguments.
    return [=](uint32_t step) { return folder + prefix + TickAsSignedText(tick + step) + suffix; };
}

}  // namespace orgvizor
