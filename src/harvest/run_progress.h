#pragma once

// How far a run has come, as the window's status line and the headless program's last line
// show it.

#include <QString>

#include "harvest/run_options.h"

namespace orgvizor {

struct RunProgress {
    HarvestMode mode = HarvestMode::Categories;
    int region = 0;  // the region and key being searched, from 1, of so many
    int regions = 0;
    int key = 0;
    int keys = 0;
    int page = 0;  // the search page, from 1
    int written = 0;
    int skipped = 0;  // the skip list, repeats and companies written by earlier runs
    int failedAttempts = 0;
    qint64 elapsedMs = 0;  // since the start of the run
};

// "регион 2 из 5 · категория 1 из 3 · страница 4 · записано 120 · пропущено 3 ·
// неудачных попыток 1 · 00:12:05 · 596 в час", while the run goes on. The rate's digits are
// grouped by threes with no-break spaces ("40 331 в час").
QString RunProgressText(const RunProgress& progress);

// How a run ended. Each way has its own last line, and in the headless program its own exit
// status.
enum class RunEnd {
    Finished,        // the searches ran to their end
    Stopped,         // a stop request ended it
    SignInRefused,   // the service refused the account's login and password
    NoDataAccess,    // a card showed that the account has no access to the companies' data
    FileNotWritten,  // the table, the workbook or the log could not be written
    Failed,          // any other error, the sign-in's among them
};

// The run's last words, for the status line and the headless program's last line: how it ended
// and the totals, e.g. "Готово: записано 120 · пропущено 3 · неудачных попыток 1 · 00:12:05 ·
// 596 в час" and, when a table was written, " · таблица PATH". "Остановлено: …" after a stop;
// "Ошибка: REASON · записано …" when an error ended the run (REASON on one line).
QString RunEndText(RunEnd end, const QString& reason, const RunProgress& progress,
                   const QString& tablePath);

}  // namespace orgvizor
