/*
 * Checks the texts that describe a run's counters: RunProgressText while it goes on and RunEndText
 * once it is over. Both take a RunProgress filled in by hand, so no run is needed, and both finish
 * their counts with the elapsed time and an hourly rate. The end text leaves out the position in
 * the regions, keys and pages, and puts the outcome in front and the table's path, if there is
 * one, behind.
 */
#include "harvest/run_progress.h"

#include <gtest/gtest.h>

#include "common/shown_path.h"

namespace orgvizor {
namespace {

TEST(RunProgress, TheStatusLineDuringAndAfterARun) {
    RunProgress categories;
    categories.regions = 5;
    categories.region = 2;
    categories.keys = 3;
    categories.key = 1;
    categories.page = 4;
    categories.written = 120;
    categories.skipped = 3;
    categories.failedAttempts = 1;
    // The rate is rounded down: 120 rows in 725 seconds are 120 * 3600 / 725 = 595.86 an hour,
    // shown as 595.
    categories.elapsedMs = 725'000;  // 12:05
    RunProgress inn = categories;
    // The copy keeps region 2 and page 4, yet the line expected for this mode shows neither.
    inn.mode = HarvestMode::Inn;
    inn.regions = 0;
    inn.keys = 10;
    inn.key = 4;
    RunProgress okved = categories;
    okved.mode = HarvestMode::Okved;
    RunProgress justStarted;
    // Under one second the time reads 00:00:00 and the rate is left out, since so short a time
    // gives no useful figure.
    justStarted.elapsedMs = 400;

    const struct {
        const char* what;
        QString text;
        QString expected;
    } cases[] = {
        {"categories", RunProgressText(categories),
         "регион 2 из 5 · категория 1 из 3 · страница 4 · записано 120 · пропущено 3 · "
         "неудачных попыток 1 · 00:12:05 · 595 в час"},
        {"activity codes", RunProgressText(okved),
         "регион 2 из 5 · ОКВЭД 1 из 3 · страница 4 · записано 120 · пропущено 3 · "
         "неудачных попыток 1 · 00:12:05 · 595 в час"},
        {"taxpayer numbers: one page each, all regions at once", RunProgressText(inn),
         "ИНН 4 из 10 · записано 120 · пропущено 3 · неудачных попыток 1 · 00:12:05 · 595 в час"},
        {"before the first second: no rate yet", RunProgressText(justStarted),
         "записано 0 · пропущено 0 · неудачных попыток 0 · 00:00:00"},
        {"totals", RunEndText(RunEnd::Finished, {}, categories, "/home/u/Orgvizor/data123.tab"),
         "Готово: записано 120 · пропущено 3 · неудачных попыток 1 · 00:12:05 · 595 в час · "
         "таблица " +
             ShownPath("/home/u/Orgvizor/data123.tab")},
        {"totals of a run that opened no table", RunEndText(RunEnd::Finished, {}, justStarted, {}),
         "Готово: записано 0 · пропущено 0 · неудачных попыток 0 · 00:00:00"},
        {"a stopped run", RunEndText(RunEnd::Stopped, {}, justStarted, "/t/data1.tab"),
         "Остановлено: записано 0 · пропущено 0 · неудачных попыток 0 · 00:00:00 · "
         "таблица " +
             ShownPath("/t/data1.tab")},
        {"an error's reason of several lines on one line",
         RunEndText(RunEnd::FileNotWritten,
                    "Не удалось записать в файл /t/data1.tab: Нет места\n"
                    "Не удалось создать файл /t/log-1.txt: Нет места",
                    justStarted, "/t/data1.tab"),
         "Ошибка: Не удалось записать в файл /t/data1.tab: Нет места; Не удалось создать файл "
         "/t/log-1.txt: Нет места · записано 0 · пропущено 0 · неудачных попыток 0 · 00:00:00 · "
         "таблица " +
             ShownPath("/t/data1.tab")},
    };
    // The reason of the failed run has two lines; they are joined by "; " because the status text
    // has to stay on one line.
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, c.expected) << c.what;
    }
    RunProgress day = categories;
    // Hours run on past 24 instead of turning into days: 93,661 seconds are 26:01:01. The rate is
    // 120 * 3600 / 93,661 = 4.6, cut to 4.
    day.elapsedMs = 26LL * 3600 * 1000 + 61'000;
    EXPECT_TRUE(RunProgressText(day).contains(" · 26:01:01 · 4 в час"))
        << RunProgressText(day).toStdString();
}

// The rate's digits in groups of three, joined by a no-break space, so that a status line that
// wraps never splits a number.
TEST(RunProgress, TheRateHasItsDigitsGrouped) {
    // The fourth case has ten times the rows of the third in ten times the time, so the rate is
    // the same. The last one stands at the lower edge: exactly one second is enough for a rate, 5
    // * 3600 = 18,000.
    const struct {
        int written;
        qint64 elapsedMs;
        const char* rate;
    } cases[] = {
        {999, 3'600'000, "999 в час"},
        {1000, 3'600'000, "1\u00a0000 в час"},
        {40'331, 3'600'000, "40\u00a0331 в час"},
        {403'310, 36'000'000, "40\u00a0331 в час"},
        {1'234'567, 3'600'000, "1\u00a0234\u00a0567 в час"},
        {5, 1000, "18\u00a0000 в час"},
    };
    for (const auto& c : cases) {
        RunProgress progress;
        progress.written = c.written;
        progress.elapsedMs = c.elapsedMs;
        // The separator in front makes the comparison cover the whole rate; without it, a longer
        // number ending in the same digits would pass too.
        const QString expected = QStringLiteral(" · ") + QString::fromUtf8(c.rate);
        EXPECT_TRUE(RunProgressText(progress).endsWith(expected))
            << RunProgressText(progress).toStdString() << " / " << c.rate;
        // The empty table path matters here: with a path, the text would end in the table's name
        // and not in the rate.
        EXPECT_TRUE(RunEndText(RunEnd::Finished, {}, progress, {}).endsWith(expected))
            << RunEndText(RunEnd::Finished, {}, progress, {}).toStdString();
    }
    // The other counts stay as they were.
    RunProgress many;
    // The same figure appears twice in the expected text: 12345 plain as the count of rows, and
    // grouped as the rate, because the run took exactly one hour.
    many.written = 12'345;
    many.skipped = 6789;
    many.elapsedMs = 3'600'000;
    EXPECT_EQ(RunEndText(RunEnd::Finished, {}, many, {}),
              QString::fromUtf8("Готово: записано 12345 · пропущено 6789 · неудачных попыток 0 · "
                                "01:00:00 · 12\u00a0345 в час"));
}

}  // namespace
}  // namespace orgvizor
