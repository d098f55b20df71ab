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
// неудачных попыток 1 · 00:12:05 · 596 в час", while the run goes on.
QString RunProgressText(const RunProgress& progress);

// "Готово: записано 120 · пропущено 3 · неудачных попыток 1 · 00:12:05 · 596 в час" and, when a
// table was written, " · таблица PATH".
QString RunTotalsText(const RunProgress& progress, const QString& tablePath);

}  // namespace orgvizor
