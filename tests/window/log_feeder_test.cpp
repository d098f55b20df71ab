// The feeder that carries a run's log from the run's thread to the window's thread, without a
// window: a recording sink stands for the log view.

#include "window/log_feeder.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>
#include <thread>
#include <vector>

#include "support/window_fixture.h"

namespace orgvizor::testing {
namespace {

constexpr int kWaitMs = 30000;  // a safety limit only

// What reached the sink, and the reports run after the lines, in the order they came.
struct Shown {
    enum class Kind { Clear, Lines, Report };
    Kind kind;
    QStringList lines;  // Lines: the turn's lines; Report: its name
};

class RecordingSink : public LogSink {
  public:
    void ClearLog() override { Record({Shown::Kind::Clear, {}}); }
    void AppendLines(const QStringList& lines) override { Record({Shown::Kind::Lines, lines}); }
    void Report(const QString& name) { Record({Shown::Kind::Report, {name}}); }

    // Every line shown, in order.
    QStringList Lines() const {
        QStringList all;
        for (const Shown& s : shown) {
            if (s.kind == Shown::Kind::Lines) {
                all += s.lines;
            }
        }
        return all;
    }
    // The number of lines shown before the report `name`; -1 when it has not run.
    qsizetype LinesBeforeReport(const QString& name) const {
        qsizetype count = 0;
        for (const Shown& s : shown) {
            if (s.kind == Shown::Kind::Report && s.lines == QStringList{name}) {
                return count;
            }
            if (s.kind == Shown::Kind::Lines) {
                count += s.lines.size();
            }
        }
        return -1;
    }

    std::vector<Shown> shown;
    bool offThread = false;  // something reached the sink on a thread other than the test's

  private:
    void Record(Shown s) {
        offThread = offThread || QThread::currentThread() != App().thread();
        shown.push_back(std::move(s));
    }
};

QStringList Numbered(const QString& prefix, qsizetype count) {
    QStringList lines;
    for (qsizetype i = 0; i < count; ++i) {
        lines.append(prefix + QString::number(i));
    }
    return lines;
}

void Feed(LogFeeder& feeder, const QStringList& lines) {
    for (const QString& line : lines) {
        feeder.LogLineAppended(line);
    }
}

// Runs `feed` on a thread of its own, as a run's thread, and waits for it to end.
template <typename F>
void OnRunThread(F feed) {
    std::thread(feed).join();
}

bool WaitForLines(const RecordingSink& sink, qsizetype count) {
    return QTest::qWaitFor([&] { return sink.Lines().size() >= count; }, kWaitMs);
}

class LogFeederTest : public ::testing::Test {
  protected:
    void SetUp() override { App(); }
};

TEST_F(LogFeederTest, LinesFromAnotherThreadArriveInOrderAndComplete) {
    RecordingSink sink;
    LogFeeder feeder(sink);
    const QStringList lines = Numbered("line ", 20 * LogFeeder::kLinesPerTurn + 3);
    // The run's thread reports while this thread takes its turns.
    std::thread run([&] { Feed(feeder, lines); });
    const bool shown = WaitForLines(sink, lines.size());
    run.join();
    ASSERT_TRUE(shown) << sink.Lines().size() << " of " << lines.size();
    QTest::qWait(0);  // nothing more may follow
    EXPECT_EQ(sink.Lines(), lines);
    EXPECT_FALSE(sink.offThread);
}

TEST_F(LogFeederTest, ReportsInterleavedWithLinesEachComeAfterTheirEarlierLines) {
    RecordingSink sink;
    LogFeeder feeder(sink);
    constexpr qsizetype kBetween = 700;  // more than a turn's share
    constexpr int kReports = 6;
    std::thread run([&] {
        for (int r = 0; r < kReports; ++r) {
            Feed(feeder, Numbered(QStringLiteral("part %1 line ").arg(r), kBetween));
            const QString name = QString::number(r);
            feeder.PostAfterWaitingLines([&sink, name] { sink.Report(name); });
        }
    });
    const bool reported = QTest::qWaitFor(
        [&] { return sink.LinesBeforeReport(QString::number(kReports - 1)) >= 0; }, kWaitMs);
    run.join();
    ASSERT_TRUE(reported);
    for (int r = 0; r < kReports; ++r) {
        EXPECT_GE(sink.LinesBeforeReport(QString::number(r)), (r + 1) * kBetween) << r;
    }
    EXPECT_EQ(sink.Lines().size(), kReports * kBetween);
    EXPECT_FALSE(sink.offThread);
}

TEST_F(LogFeederTest, AClearDropsTheLinesQueuedBeforeItButNotAfter) {
    RecordingSink sink;
    LogFeeder feeder(sink);
    OnRunThread([&] { Feed(feeder, {"shown"}); });
    ASSERT_TRUE(WaitForLines(sink, 1));
    OnRunThread([&] {
        Feed(feeder, {"dropped 1", "dropped 2"});
        feeder.LogCleared();
        Feed(feeder, {"kept 1", "kept 2"});
    });
    ASSERT_TRUE(WaitForLines(sink, 3));
    QTest::qWait(LogFeeder::kTurnSpacingMs + 50);  // any late turn has had its chance
    ASSERT_EQ(sink.shown.size(), 3u);
    EXPECT_EQ(sink.shown[0].kind, Shown::Kind::Lines);
    EXPECT_EQ(sink.shown[0].lines, QStringList{"shown"});
    EXPECT_EQ(sink.shown[1].kind, Shown::Kind::Clear);
    EXPECT_EQ(sink.shown[2].kind, Shown::Kind::Lines);
    EXPECT_EQ(sink.shown[2].lines, (QStringList{"kept 1", "kept 2"}));
}

TEST_F(LogFeederTest, ATurnTakesAtMostItsShareWhenMoreLinesWait) {
    RecordingSink sink;
    LogFeeder feeder(sink);
    const QStringList lines = Numbered("line ", 3 * LogFeeder::kLinesPerTurn + 7);
    OnRunThread([&] { Feed(feeder, lines); });  // all of them wait before the first turn
    ASSERT_TRUE(WaitForLines(sink, lines.size()));
    std::vector<qsizetype> turns;
    for (const Shown& s : sink.shown) {
        ASSERT_EQ(s.kind, Shown::Kind::Lines);
        turns.push_back(s.lines.size());
    }
    const qsizetype share = LogFeeder::kLinesPerTurn;
    EXPECT_EQ(turns, (std::vector<qsizetype>{share, share, share, 7}));
    EXPECT_EQ(sink.Lines(), lines);
}

TEST_F(LogFeederTest, AReportPostedAfterLinesShowsOnlyAfterThoseLines) {
    RecordingSink sink;
    LogFeeder feeder(sink);
    const QStringList lines = Numbered("line ", 2 * LogFeeder::kLinesPerTurn + 3);
    OnRunThread([&] {
        Feed(feeder, lines);
        feeder.PostAfterWaitingLines([&sink] { sink.Report("progress"); });
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.LinesBeforeReport("progress") >= 0; }, kWaitMs));
    EXPECT_EQ(sink.LinesBeforeReport("progress"), lines.size());
    EXPECT_EQ(sink.Lines(), lines);
}

TEST_F(LogFeederTest, ShowingTheWaitingLinesTakesThemAllAtOnceAndOnlyOnce) {
    RecordingSink sink;
    LogFeeder feeder(sink);
    const QStringList lines = Numbered("line ", 2 * LogFeeder::kLinesPerTurn + 3);
    OnRunThread([&] { Feed(feeder, lines); });
    feeder.ShowWaitingLines();  // as the window does before a line of its own
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].lines, lines);
    QTest::qWait(LogFeeder::kTurnSpacingMs + 50);  // the queued turn finds nothing left
    EXPECT_EQ(sink.shown.size(), 1u);
}

}  // namespace
}  // namespace orgvizor::testing
