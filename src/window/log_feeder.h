#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

#include "harvest/run_observer.h"
#include "window/thread_mailbox.h"

namespace orgvizor {

// Where the lines of a log end up; called on the thread that made the feeder.
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void ClearLog() = 0;
    // The lines as if appended one by one, in the order they came.
    virtual void AppendLines(const QStringList& lines) = 0;
};

// Carries a run's log from its thread to the thread that made the feeder, as queued calls. Log
// lines wait in a list that one queued call, a turn, empties: showing lines costs a log view a
// repaint per turn, far more than the lines themselves, and a run may report hundreds of lines
// a second. So a turn comes at most every kTurnSpacingMs unless a full share of lines waits, and
// takes at most kLinesPerTurn lines, so that input and painting get their turns in between even
// when lines pour in. Every other report, and the window's own lines, first show the lines that
// wait, so the order of what the window shows stays the order of the reports.
class LogFeeder : public RunObserver {
  public:
    static constexpr qsizetype kLinesPerTurn = 500;
    static constexpr qint64 kTurnSpacingMs = 200;

    explicit LogFeeder(LogSink& sink);

    // From any thread.
    void LogCleared() override;
    void LogLineAppended(const QString& line) override;
    // From any thread: runs `report` on the feeder's thread once the lines that wait are shown.
    void PostAfterWaitingLines(std::function<void()> report);

    // On the feeder's thread: shows every line that waits.
    void ShowWaitingLines();

  private:
    // With logMutex_ held.
    void ScheduleLogTurn();
    // On the feeder's thread.
    void LogTurnDue();
    // On the feeder's thread: shows up to `most` waiting lines, in the order they came.
    void TakeLogTurn(qsizetype most);

    LogSink& sink_;
    std::mutex logMutex_;
    bool clearPending_ = false;  // a clear reported after the last turn, before pendingLines_
    QStringList pendingLines_;
    bool logTurnQueued_ = false;
    QElapsedTimer lastTurn_;  // the feeder's thread only
    // Runs the queued calls on the feeder's thread. Last, so that it goes first and takes the
    // calls not yet made with it.
    ThreadMailbox mailbox_;
};

}  // namespace orgvizor
