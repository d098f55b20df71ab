#pragma once

// Time that passes only when the code under test sleeps, so that tests know every tick it reads.

#include <cstdint>
#include <functional>
#include <vector>

#include "common/tick_clock.h"

namespace orgvizor::testing {

// `onSleep` may act at a given moment (stop a run, answer a request) after each sleep.
class FakeClock : public TickClock {
  public:
    uint32_t TickCount() override { return now; }
    void Sleep(int milliseconds) override {
        now += static_cast<uint32_t>(milliseconds);
        sleeps.push_back(milliseconds);
        if (onSleep) {
            onSleep(now);
        }
    }
    uint32_t now = 1000000;
    std::vector<int> sleeps;
    std::function<void(uint32_t now)> onSleep;
};

}  // namespace orgvizor::testing
