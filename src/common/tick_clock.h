#pragma once

#include <QString>
#include <cstdint>

namespace orgvizor {

// The engine's view of time: a wrapping 32-bit millisecond tick count and a sleep. Tests put a
// simulated clock in its place so that pacing and retry pauses cost no real time.
class TickClock {
  public:
    virtual ~TickClock() = default;
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(int milliseconds) = 0;
};

// Monotonic milliseconds since an arbitrary start, wrapping at 2^32.
class SteadyTickClock : public TickClock {
  public:
    uint32_t TickCount() override;
    void Sleep(int milliseconds) override;
};

// A tick count as file names print it: a signed 32-bit decimal number.
QString TickAsSignedText(uint32_t tick);

}  // namespace orgvizor
