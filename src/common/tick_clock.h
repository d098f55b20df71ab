#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace orgvizor {

class RunFlags;

// The engine's view of time: a wrapping 32-bit millisecond tick count and a sleep. Tests put a
// simulated clock in its place so that pacing and retry pauses cost no real time.
class TickClock {
  public:
    virtual ~TickClock() = default;
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(int milliseconds) = 0;
    // Sleeps, unless a stop of the run is requested before or meanwhile: then it returns at
    // once. This one sleeps the whole time when no stop is requested at the start.
    virtual void SleepUnlessStopped(int milliseconds, const RunFlags& flags);
};

// Monotonic milliseconds since an arbitrary start, wrapping at 2^32.
class SteadyTickClock : public TickClock {
  public:
    uint32_t TickCount() override;
    void Sleep(int milliseconds) override;
    // Woken by RunFlags::RequestStop.
    void SleepUnlessStopped(int milliseconds, const RunFlags& flags) override;
};

// A tick count as file names print it: a signed 32-bit decimal number.
QString TickAsSignedText(uint32_t tick);

// The names of a series of files made from a tick count, for CreateFirstFreeFile: step k names
// `folder` + `prefix` + the tick moved on by k + `suffix` ("data123.tab", "data124.tab", ...).
std::function<QString(uint32_t step)> TickNamedSeries(const QString& folder, const QString& prefix,
                                                      uint32_t tick, const QString& suffix);

}  // namespace orgvizor
