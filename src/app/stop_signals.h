#pragma once

// The requests to stop that come from outside the program: SIGINT (Ctrl+C), SIGTERM (kill, a
// shutdown) and SIGHUP (a closed terminal, a logout). Both programs take them as the stop
// button: the run ends through its end blocks, and its files are written.

#include <signal.h>

namespace orgvizor {

class StopSignals {
  public:
    // Blocks the three in the calling thread and in every thread it starts later, so that they
    // reach the program only through Wait: make it before any other thread starts. A closed pipe
    // no longer ends the program either (its write fails instead).
    StopSignals();

    // Waits up to `ms` milliseconds for one of them: its number, or 0.
    int Wait(int ms);

  private:
    sigset_t set_;
};

}  // namespace orgvizor
