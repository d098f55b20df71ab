#include "harvest/waiting_rows.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace orgvizor {
namespace {

// Visits that end when the test says, or when the rows wait for them.
class FakeVisits : public SiteVisits {
  public:
    explicit FakeVisits(bool logsAsItGoes) : logsAsItGoes(logsAsItGoes) {}

    std::shared_ptr<const SiteVisit> Visit(const QString& siteValue) override {
        auto visit = std::make_shared<SiteVisit>();
        visit->site = siteValue;
        made.push_back(visit);
        return visit;
    }
    // A visit waited for ends then, with its addresses, unless the test ended it before.
    void WaitUntilDone(const SiteVisit& visit) override {
        waits.push_back(IndexOf(visit));
        if (onWait) {
            onWait();
        }
        if (!visit.done) {
            End(IndexOf(visit));
        }
    }
    bool LogsAsItGoes() const override { return logsAsItGoes; }
    // Every visit not done ends as after a stop.
    void Abandon() override {
        for (auto& visit : made) {
            if (!visit->done) {
                visit->lines.append(QStringLiteral("cut ") + visit->site);
                visit->ended = true;
                visit->done = true;
            }
        }
    }

    void End(size_t i) {
        SiteVisit& visit = *made.at(i);
        visit.emails = QStringLiteral("mail@") + visit.site;
        visit.lines.append(QStringLiteral("visited ") + visit.site);
        visit.done = true;
    }
    void StopDuring(size_t i) {
        SiteVisit& visit = *made.at(i);
        visit.lines.append(QStringLiteral("stopped ") + visit.site);
        visit.ended = true;
        visit.done = true;
    }
    size_t IndexOf(const SiteVisit& visit) const {
        const auto at = std::find_if(made.begin(), made.end(),
                                     [&](const auto& each) { return each.get() == &visit; });
        return static_cast<size_t>(at - made.begin());
    }

    std::vector<std::shared_ptr<SiteVisit>> made;
    std::vector<size_t> waits;  // the visits waited for, in order
    std::function<void()> onWait;
    bool logsAsItGoes = false;
};

// A window over fake visits that records what it writes and logs.
struct Window {
    explicit Window(int workers = 1, bool logsAsItGoes = false)
        : visits(logsAsItGoes),
          rows(&visits, workers,
               {[this](const QString& message) { log.append(message); },
                [this](const QStringList& lines) { log.append(lines); },
                [this](const CompanyRow& row) {
                    written.append(row[kName] + QLatin1Char('|') + row[kSiteEmails]);
                }}) {}

    // Queues company `name`, with a visit of `name`.example when `site`.
    void Queue(const QString& name, bool site) {
        WaitingRow waiting;
        waiting.row[kName] = name;
        waiting.name = name;
        if (site) {
            waiting.visit = visits.Visit(name + QStringLiteral(".example"));
        }
        rows.Queue(std::move(waiting));
    }

    FakeVisits visits;
    WaitingRows rows;
    QStringList written;
    QStringList log;
};

// Rows a, b, d, e have sites, c has none; whatever order their visits end in, the rows are
// written in the order of queueing, each as soon as it and every row before it are ready.
TEST(WaitingRows, KeepTheOrderOfQueueingWhenVisitsEndOutOfOrder) {
    const std::vector<std::vector<size_t>> endOrders = {
        {0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}, {1, 0, 2, 3}};
    for (const auto& order : endOrders) {
        Window window(2);
        window.Queue(QStringLiteral("a"), true);
        window.Queue(QStringLiteral("b"), true);
        window.Queue(QStringLiteral("c"), false);
        window.Queue(QStringLiteral("d"), true);
        window.Queue(QStringLiteral("e"), true);
        EXPECT_TRUE(window.written.isEmpty());
        const QStringList all = {"a|mail@a.example", "b|mail@b.example", "c|", "d|mail@d.example",
                                 "e|mail@e.example"};
        // The rows of a, b, c, d, e, with the visits 0, 1, 2, 3 of a, b, d, e.
        const size_t rowOfVisit[] = {0, 1, 3, 4};
        std::vector<bool> ended(4, false);
        for (const size_t visit : order) {
            window.visits.End(visit);
            ended[visit] = true;
            window.Queue(QStringLiteral("x"), false);  // a queueing writes what is ready
            size_t ready = 0;
            while (ready < 4 && ended[ready]) {
                ++ready;
            }
            const size_t readyRows = ready == 4 ? 5 : rowOfVisit[ready];
            QStringList expected = all.mid(0, static_cast<qsizetype>(readyRows));
            EXPECT_EQ(window.written.filter(QRegularExpression("^[a-e]")), expected)
                << "visits ended in the order " << testing::PrintToString(order);
        }
        window.rows.Finish();
        EXPECT_EQ(window.written.filter(QRegularExpression("^[a-e]")), all);
        EXPECT_EQ(window.rows.Count(), 0u);
        EXPECT_TRUE(window.visits.waits.empty());
        // Each visit's lines come under its company's name, when its row is written.
        EXPECT_EQ(window.log, QStringList({": Сайт компании a:", "visited a.example",
                                           ": Сайт компании b:", "visited b.example",
                                           ": Сайт компании d:", "visited d.example",
                                           ": Сайт компании e:", "visited e.example"}));
    }
}

// A stop writes the rows whose visits were complete and drops exactly those whose visits it cut
// short, whether the visit ended early itself or the rows were abandoned after an error.
TEST(WaitingRows, AStopDropsExactlyTheRowsWhoseVisitsItCutShort) {
    enum End { Complete, Stopped, Pending, NoSite };
    const struct {
        std::vector<End> rows;
        bool abandon;  // else the rows are finished
        QStringList written;
    } cases[] = {
        {{Complete, Stopped, NoSite, Complete},
         false,
         {"r0|mail@r0.example", "r2|", "r3|mail@r3.example"}},
        {{Stopped, Stopped}, false, {}},
        {{NoSite, Stopped, NoSite}, false, {"r0|", "r2|"}},
        {{Complete, Pending, NoSite, Pending}, true, {"r0|mail@r0.example", "r2|"}},
        {{Pending, Complete, Stopped, NoSite}, true, {"r1|mail@r1.example", "r3|"}},
        {{Complete, NoSite}, true, {"r0|mail@r0.example", "r1|"}},
    };
    for (const auto& c : cases) {
        Window window(3);
        QStringList expectedLog;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            window.Queue(QStringLiteral("r") + QString::number(i), c.rows[i] != NoSite);
        }
        size_t visit = 0;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const QString site = QStringLiteral("r%1.example").arg(i);
            switch (c.rows[i]) {
                case Complete:
                    window.visits.End(visit++);
                    expectedLog << QStringLiteral(": Сайт компании r%1:").arg(i)
                                << QStringLiteral("visited ") + site;
                    break;
                case Stopped:
                    window.visits.StopDuring(visit++);
                    expectedLog << QStringLiteral(": Сайт компании r%1:").arg(i)
                                << QStringLiteral("stopped ") + site;
                    break;
                case Pending:
                    ++visit;
                    expectedLog << QStringLiteral(": Сайт компании r%1:").arg(i)
                                << QStringLiteral("cut ") + site;
                    break;
                case NoSite:
                    break;
            }
        }
        if (c.abandon) {
            window.rows.Abandon();
        } else {
            window.rows.Finish();
        }
        EXPECT_EQ(window.written, c.written);
        EXPECT_EQ(window.log, expectedLog);
        EXPECT_EQ(window.rows.Count(), 0u);
    }
}

// Visits that log as they go (one worker, on the run's thread) leave no block for the rows to log:
// the rows are written with their addresses and nothing more.
TEST(WaitingRows, VisitsThatLogAsTheyGoAddNothingToTheLog) {
    Window window(1, true);
    window.Queue(QStringLiteral("a"), true);
    window.Queue(QStringLiteral("b"), false);
    window.visits.End(0);
    window.Queue(QStringLiteral("c"), true);
    window.rows.Finish();
    EXPECT_EQ(window.written, QStringList({"a|mail@a.example", "b|", "c|mail@c.example"}));
    EXPECT_TRUE(window.log.isEmpty()) << window.log.join(u'\n').toStdString();
}

// With N workers the window holds 8 × N rows: queueing the row that fills it waits for the
// oldest visit, and no more rows wait than that.
TEST(WaitingRows, BackPressureHoldsAtEightRowsPerWorker) {
    for (const int workers : {1, 2, 3, 5}) {
        const size_t most = 8 * static_cast<size_t>(workers);
        Window window(workers);
        size_t largest = 0;
        window.visits.onWait = [&] { largest = std::max(largest, window.rows.Count()); };
        const size_t queued = most + 6;
        for (size_t i = 0; i < queued; ++i) {
            window.Queue(QStringLiteral("r") + QString::number(i), true);
            // Until the window is full nothing waits; from then on, each row queued waits for
            // the oldest visit, whose row is written then.
            const size_t waited = i + 1 < most ? 0 : i + 2 - most;
            ASSERT_EQ(window.visits.waits.size(), waited) << workers << " workers, row " << i;
            EXPECT_LT(window.rows.Count(), most);
            EXPECT_EQ(static_cast<size_t>(window.written.size()), waited);
        }
        EXPECT_EQ(largest, most) << workers << " workers";
        for (size_t i = 0; i < window.visits.waits.size(); ++i) {
            EXPECT_EQ(window.visits.waits[i], i);  // the oldest visit each time
        }
        window.rows.Finish();
        EXPECT_EQ(static_cast<size_t>(window.written.size()), queued);
    }
}

}  // namespace
}  // namespace orgvizor
