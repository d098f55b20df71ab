#include "common/run_flags.h"

#include <gtest/gtest.h>

#include <thread>

namespace orgvizor {
namespace {

// A stop wakes whatever waits for it: a sleep of the real clock (an hour here) and each wake
// registered at the time, on the stopping thread; it clears the pause.
TEST(RunFlags, AStopWakesTheSleepsAndTheRegisteredWakes) {
    RunFlags flags;
    flags.pauseRequested = true;
    int woken = 0;
    int wokenAfterRemoval = 0;
    const StopWake wake(flags, [&woken] { ++woken; });
    {
        const StopWake removed(flags, [&wokenAfterRemoval] { ++wokenAfterRemoval; });
    }
    std::thread sleeper([&flags] {
        SteadyTickClock clock;
        clock.SleepUnlessStopped(3600 * 1000, flags);
    });
    flags.RequestStop();
    sleeper.join();  // would wait an hour without the wake
    EXPECT_TRUE(flags.Stopping());
    EXPECT_FALSE(flags.pauseRequested.load());
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(wokenAfterRemoval, 0);

    // Once stopped, a sleep returns at once; a new run clears the stop.
    SteadyTickClock clock;
    clock.SleepUnlessStopped(3600 * 1000, flags);
    flags.Reset();
    EXPECT_FALSE(flags.Stopping());
}

}  // namespace
}  // namespace orgvizor
