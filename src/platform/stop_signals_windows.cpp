// The stop signals of platform/stop_signals.h on Windows: a console control handler. Windows calls
// it in a thread of its own; it hands the event to Wait and, for a closing console, a logoff or a
// shutdown, holds that thread until the program has ended, since the process ends as soon as
// the handler returns.

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>

#include "platform/stop_signals.h"

namespace orgvizor {
namespace {

std::mutex gMutex;
std::condition_variable gArrived;
int gPending = 0;  // the signal number not yet taken by Wait

int SignalOf(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            return SIGINT;
        case CTRL_BREAK_EVENT:
            return SIGBREAK;
        default:
            return SIGTERM;
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    {
        const std::lock_guard lock(gMutex);
        gPending = SignalOf(event);
    }
    gArrived.notify_all();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Windows ends the process a few seconds after the event in any case; the program's
        // own end, once its run has written its files, comes first.
        Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

StopSignals::StopSignals() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int StopSignals::Wait(int ms) {
    std::unique_lock lock(gMutex);
    gArrived.wait_for(lock, std::chrono::milliseconds(ms), [] { return gPending != 0; });
    const int signal = gPending;
    gPending = 0;
    return signal;
}

bool StopSignals::EndsSoon(int signal) {
    return signal == SIGTERM;
}

}  // namespace orgvizor
