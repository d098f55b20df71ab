#include "site_emails/crawl_workers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "site_server.h"

namespace orgvizor {
namespace {

using testing::Html;
using testing::SitePage;
using testing::SiteServer;

class FixedPages : public LiveSettings {
  public:
    int IntervalSeconds() const override { return 0; }
    int ScanPagesLimit() const override { return 4; }
};

// A page answered after `ms`, so that visits overlap.
SitePage Slow(std::string body, int ms) {
    SitePage page = Html(std::move(body));
    page.whileAnswering = [ms] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    return page;
}

// A page that keeps its answer back until the test lets it go (or a minute has passed): longer
// than any time limit a stop might otherwise wait for.
class SilentPage {
  public:
    SitePage Page() {
        SitePage page;
        page.whileAnswering = [this] {
            arrived = true;
            for (int i = 0; i < 600 && !released; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        };
        return page;
    }
    ~SilentPage() { released = true; }
    std::atomic<bool> arrived{false};
    std::atomic<bool> released{false};
};

// "<before><i><after>", appended piece by piece: GCC 12 at -O3 warns falsely about overlapping
// copies in "literal" + std::string&&.
std::string Numbered(const char* before, int i, const char* after) {
    std::string text = before;
    text += std::to_string(i);
    text += after;
    return text;
}

std::string Site(int i) {
    return Numbered("s", i, ".localhost");
}

std::string Address(const char* name, int i) {
    return Numbered(name, i, "@site.ru");
}

// Six sites of three pages each, two of them failing in their own ways.
void AddSites(SiteServer& server) {
    for (int i = 0; i < 6; ++i) {
        const std::string host = Site(i);
        server.Add(
            host, "/",
            Slow("<a href=\"/a\">a</a> <a href=\"/b\">b</a> " + Address("start", i), 30 * (6 - i)));
        server.Add(host, "/a", Slow(Address("a", i), 20));
        server.Add(host, "/b", Html(Address("b", i), i == 2 ? 500 : 200));
    }
}

QString SiteUrl(const SiteServer& server, int i) {
    return server.Url(Site(i).c_str());
}

// Lines without their date and time.
QStringList Messages(const QStringList& lines) {
    QStringList messages;
    for (const QString& line : lines) {
        messages.append(line.mid(line.indexOf(QLatin1String(": "))));
    }
    return messages;
}

TEST(CrawlWorkers, EachVisitGivesWhatACrawlerAloneGivesIt) {
    SiteServer server;
    AddSites(server);
    RunFlags flags;
    SteadyTickClock clock;
    FixedPages live;

    std::vector<QString> aloneEmails;
    std::vector<QStringList> aloneLog;
    for (int i = 0; i < 6; ++i) {
        QStringList log;
        SiteCrawler crawler({flags, clock, live, [&](const QString& line) { log.append(line); }},
                            HttpClientSettings{});
        QString emails;
        EXPECT_TRUE(crawler.CrawlSiteForEmails(SiteUrl(server, i), emails));
        aloneEmails.push_back(emails);
        aloneLog.push_back(log);
    }

    CrawlWorkers workers(3, {flags, clock, live, {}}, HttpClientSettings{});
    std::vector<std::shared_ptr<const SiteVisit>> visits;
    for (int i = 0; i < 6; ++i) {
        visits.push_back(workers.Visit(SiteUrl(server, i)));
    }
    for (int i = 0; i < 6; ++i) {
        workers.WaitUntilDone(*visits[i]);
        EXPECT_FALSE(visits[i]->ended) << i;
        EXPECT_EQ(visits[i]->emails, aloneEmails[i]) << i;
        EXPECT_EQ(Messages(visits[i]->lines), aloneLog[i]) << i;
    }
    EXPECT_EQ(aloneEmails[0], "start0@site.ru, a0@site.ru, b0@site.ru");
    EXPECT_TRUE(aloneLog[2].last().startsWith(": страница не загружается ("))
        << aloneLog[2].last().toStdString();
}

// A stop ends a page under way at once, whatever its time limits, and the visits not begun are
// never made; each one is marked as ended early.
TEST(CrawlWorkers, AStopEndsEveryVisitAtOnce) {
    SiteServer server;
    SilentPage silent;
    server.Add("silent.localhost", "/", silent.Page());
    AddSites(server);
    RunFlags flags;
    SteadyTickClock clock;
    FixedPages live;
    CrawlWorkers workers(1, {flags, clock, live, {}}, HttpClientSettings{});
    const auto first = workers.Visit(server.Url("silent.localhost"));
    const auto queued = workers.Visit(SiteUrl(server, 0));
    while (!silent.arrived) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QElapsedTimer sinceStop;
    sinceStop.start();
    flags.RequestStop();
    workers.WaitUntilDone(*first);
    workers.WaitUntilDone(*queued);
    // The page's answer would come after a minute, its time limit after 30 s: the stop did it.
    EXPECT_LT(sinceStop.elapsed(), 10000);
    EXPECT_TRUE(first->ended);
    EXPECT_TRUE(queued->ended);
    EXPECT_EQ(Messages(first->lines),
              QStringList{": Загружаем сайт: " + server.Url("silent.localhost")});
    EXPECT_TRUE(queued->lines.isEmpty());
    EXPECT_EQ(server.Visits(), std::vector<std::string>{"silent.localhost /"});
}

// A pause holds the visits not yet begun; they go on when it ends.
TEST(CrawlWorkers, APauseHoldsTheVisitsNotBegun) {
    SiteServer server;
    AddSites(server);
    RunFlags flags;
    SteadyTickClock clock;
    FixedPages live;
    CrawlWorkers workers(2, {flags, clock, live, {}}, HttpClientSettings{});
    flags.pauseRequested = true;
    const auto visit = workers.Visit(SiteUrl(server, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(server.Visits().empty());
    EXPECT_FALSE(visit->done.load());
    flags.pauseRequested = false;
    workers.WaitUntilDone(*visit);
    EXPECT_FALSE(visit->ended);
    EXPECT_EQ(visit->emails, "start5@site.ru, a5@site.ru, b5@site.ru");
}

// A run that ends in an error abandons its visits as a stop would, without a stop request.
TEST(CrawlWorkers, AbandonedVisitsEndWithoutAStop) {
    SiteServer server;
    SilentPage silent;
    server.Add("silent.localhost", "/", silent.Page());
    RunFlags flags;
    SteadyTickClock clock;
    FixedPages live;
    CrawlWorkers workers(2, {flags, clock, live, {}}, HttpClientSettings{});
    const auto visit = workers.Visit(server.Url("silent.localhost"));
    while (!silent.arrived) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    workers.Abandon();
    workers.WaitUntilDone(*visit);
    EXPECT_TRUE(visit->ended);
    EXPECT_FALSE(flags.Stopping());
}

}  // namespace
}  // namespace orgvizor
