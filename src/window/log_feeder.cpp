/*
 * Reports from a run's thread fill a list under logMutex_, and queued calls on the feeder's thread
 * move its lines to the sink. logTurnQueued_ stays set from the request for a turn until lines are
 * taken, so a burst of lines shares one queued call. The sink is called after the lock is
 * released, and a repaint therefore does not hold up the reporting thread.
 */
#include "window/log_feeder.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace orgvizor {

LogFeeder::LogFeeder(LogSink& sink) : sink_(sink) {}

void LogFeeder::LogCleared() {
    const std::lock_guard lock(logMutex_);
    clearPending_ = true;
    pendingLines_.clear();
    ScheduleLogTurn();
}

void LogFeeder::LogLineAppended(const QString& line) {
    const std::lock_guard lock(logMutex_);
    pendingLines_.append(line);
    ScheduleLogTurn();
}

void LogFeeder::PostAfterWaitingLines(std::function<void()> report) {
    mailbox_.Post([this, report = std::move(report)] {
        ShowWaitingLines();
        report();
    });
}

void LogFeeder::ShowWaitingLines() {
    TakeLogTurn(std::numeric_limits<qsizetype>::max());
}

void LogFeeder::ScheduleLogTurn() {
    if (!logTurnQueued_) {
        logTurnQueued_ = true;
        mailbox_.Post([this] { LogTurnDue(); });
    }
}

void LogFeeder::LogTurnDue() {
    qsizetype waiting = 0;
    {
        const std::lock_guard lock(logMutex_);
        waiting = pendingLines_.size();
    }
    const qint64 since = lastTurn_.isValid() ? lastTurn_.elapsed() : kTurnSpacingMs;
    if (waiting < kLinesPerTurn && since < kTurnSpacingMs) {
        // With 10 lines waiting 50 ms after the last turn, the next comes in 150 ms; the first
        // turn has no predecessor and runs at once.
        QTimer::singleShot(std::chrono::milliseconds(kTurnSpacingMs - since), &mailbox_,
                           [this] { TakeLogTurn(kLinesPerTurn); });
        return;
    }
    TakeLogTurn(kLinesPerTurn);
}

void LogFeeder::TakeLogTurn(qsizetype most) {
    bool clear = false;
    QStringList lines;
    {
        const std::lock_guard lock(logMutex_);
        clear = std::exchange(clearPending_, false);
        const qsizetype count = std::min(most, pendingLines_.size());
        lines = pendingLines_.first(count);
        pendingLines_.remove(0, count);
        // Cleared before ScheduleLogTurn, which would otherwise queue nothing and strand the
        // remaining lines.
        logTurnQueued_ = false;
        if (!pendingLines_.isEmpty()) {
            ScheduleLogTurn();
        }
    }
    if (!clear && lines.isEmpty()) {
        return;
    }
    lastTurn_.start();
    if (clear) {
        sink_.ClearLog();
    }
    if (!lines.isEmpty()) {
        sink_.AppendLines(lines);
    }
}

}  // namespace orgvizor
