#pragma once

// The requests to stop that come from outside the program: on Linux SIGINT (Ctrl+C), SIGTERM
// (kill, a shutdown) and SIGHUP (a closed terminal, a logout); on Windows the console's Ctrl+C,
// Ctrl+Break, its closing, a logoff and a shutdown. Both programs take them as the stop button:
// the run ends through its end blocks, and its files are written. The system's side is in
// src/platform/stop_signals_*.cpp.

namespace orgvizor {

class StopSignals {
  public:
    // Makes the requests reach the program only through Wait: make it before any other thread
    // starts (on Linux the signals are blocked in the calling thread and every thread it starts
    // later). A closed pipe no longer ends the program either (its write fails instead).
    StopSignals();

    // Waits up to `ms` milliseconds for one of them: its signal number (SIGINT for Ctrl+C,
    // SIGBREAK for Ctrl+Break, SIGTERM for the others on Windows), or 0.
    int Wait(int ms);

    // Whether a signal of Wait comes with the program's end near, so that the run writes its
    // log before its workbook: on Windows a closing console, a logoff or a shutdown (the process
    // is ended a few seconds later whatever it does), on Linux SIGTERM and SIGHUP.
    static bool EndsSoon(int signal);
};

}  // namespace orgvizor
