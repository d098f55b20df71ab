#pragma once

#include <QString>

#include "harvest/run_progress.h"

namespace orgvizor {

// How a run reports to whoever shows it (the window, or the headless program's output). Calls
// come from the run's thread, with two exceptions: LogCleared comes when the run is made, from
// the thread that makes it; LogLineAppended also comes from whichever thread calls
// HarvestRun::Note (the window's, or the headless program's main thread at a stop signal), and
// every call of it is made under the run's log lock, so lines come one at a time, in the log's
// order.
class RunObserver {
  public:
    virtual ~RunObserver() = default;
    virtual void LogCleared() {}
    virtual void LogLineAppended(const QString& line) = 0;
    virtual void ProgressChanged(int maximum, int position) {
        (void)maximum;
        (void)position;
    }
    // After each company and at each search page.
    virtual void RunProgressChanged(const RunProgress& progress) { (void)progress; }
    virtual void OptionControlsEnabled(bool enabled) { (void)enabled; }
    virtual void StartEnabled(bool enabled) { (void)enabled; }
};

}  // namespace orgvizor
