// Company sites that misbehave: each visit ends with a failure line or a result, and the crawl
// goes on to the next page. The time limits (120 s a page, 30 s without data) are made small
// for the cases about them, so the test does not wait minutes; the mechanism is the same.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "site_emails/site_crawl.h"
#include "site_server.h"
#include "support/transport_failures.h"

namespace orgvizor {
namespace {

using namespace std::chrono_literals;
using testing::Html;
using testing::Redirect;
using testing::SitePage;
using testing::SiteServer;

class NoPause : public TickClock {
  public:
    uint32_t TickCount() override { return 0; }
    void Sleep(int) override {}
};

class TenPages : public LiveSettings {
  public:
    int IntervalSeconds() const override { return 0; }
    int ScanPagesLimit() const override { return 10; }
};

// A chunked body of `total` bytes (of `piece`), or without end when `total` is 0.
SitePage Stream(std::string piece, qint64 total) {
    SitePage page;
    auto sent = std::make_shared<qint64>(0);
    page.stream = [piece = std::move(piece), total, sent](httplib::DataSink& sink) {
        if (total > 0 && *sent >= total) {
            sink.done();
            return true;
        }
        *sent += static_cast<qint64>(piece.size());
        return sink.write(piece.data(), piece.size());
    };
    return page;
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

const std::string kLastLink = "<a href=\"/last\">last</a>";
// The start of the line for a further page that cannot be loaded.
const QString kPageFailure = QStringLiteral(": страница не загружается (");

struct HostileCase {
    const char* name;
    // The start page's body when `hostile` is empty; else the start page links to /hostile and
    // then /last, and /hostile is this page.
    std::string start;
    std::function<SitePage(SiteServer&)> hostile;
    QString expected;  // the line the hostile page gives (a prefix, when `prefixOnly`)
    bool prefixOnly = false;
    // What makes the hostile page fail, where the line gives it only in the transport's words.
    std::optional<TransportFailure> failure = std::nullopt;
    // Smaller than in a run (30 s and 120 s) where the case is about them.
    int readTimeoutMs = HttpClientSettings{}.readTimeoutMs;
    int pageMaxMs = kSitePageMaxMs;
};

// The kind of failure the hostile page gives a client with the crawl's limits.
std::optional<TransportFailure> HostileFailure(const SiteServer& server, const HostileCase& c) {
    HttpClientSettings limits;
    limits.readTimeoutMs = c.readTimeoutMs;
    limits.maxBodyBytes = kSitePageMaxBytes;
    limits.totalTimeoutMs = c.pageMaxMs;
    HttpClient http(limits);
    return testing::TransportFailureOf([&] { http.Get(server.Url("localhost", "/hostile")); });
}

std::vector<HostileCase> Cases() {
    const std::string backtracking = Repeated("a", 200000) + "@!";
    return {
        {"redirect loop",
         {},
         [](SiteServer& s) { return Redirect(s.Url("localhost", "/hostile").toStdString()); },
         kPageFailure,
         true,
         TransportFailure::TooManyRedirects},
        {"50 MB page",
         {},
         [](SiteServer&) { return Stream(std::string(64 * 1024, 'x'), 50LL << 20); },
         ": страница не загружается (Ответ длиннее 8388608 байт, чтение прервано)"},
        {"endless body",
         {},
         [](SiteServer&) { return Stream(std::string(64 * 1024, 'y'), 0); },
         ": страница не загружается (Ответ длиннее 8388608 байт, чтение прервано)"},
        {"one byte every 20 s",
         {},
         [](SiteServer& s) { return s.Drip(20s, "z"); },
         kPageFailure,
         true,
         TransportFailure::TimedOut,
         2000},
        {"bytes that keep coming",
         {},
         [](SiteServer& s) { return s.Drip(200ms, std::string(64, 'w')); },
         kPageFailure,
         true,
         TransportFailure::TimedOut,
         2000,
         3000},
        {"invalid UTF-8",
         "\xff\xfe<p>\xc3\x28 bad\xed\xa0\x80 \xf0\x28\x8c\x28 mail: odd@utf8.ru \xc0\xaf</p>" +
             kLastLink,
         {},
         ": Найден email: odd@utf8.ru"},
        {"a million anchors",
         Repeated("<a ", 1000000) + " many@anchors.ru " + kLastLink,
         {},
         ": Найден email: many@anchors.ru"},
        {"e-mail pattern backtracking",
         "first@site.ru " + backtracking + " " + kLastLink,
         {},
         ": Найден email: first@site.ru"},
    };
}

TEST(HostileSites, EachPageEndsWithAFailureLineOrAResultAndTheCrawlGoesOn) {
    for (const HostileCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        SiteServer server;
        if (c.hostile) {
            server.Add("localhost", "/",
                       Html("<a href=\"/hostile\">h</a>" + kLastLink + " start@site.ru"));
            server.Add("localhost", "/hostile", c.hostile(server));
        } else {
            server.Add("localhost", "/", Html(c.start));
        }
        server.Add("localhost", "/last", Html("last@site.ru"));

        RunFlags flags;
        NoPause clock;
        TenPages live;
        QStringList log;
        HttpClientSettings http;
        http.readTimeoutMs = c.readTimeoutMs;
        SiteCrawler crawler({flags, clock, live, [&](const QString& line) { log.append(line); }},
                            http, SitePageLimits{kSitePageMaxBytes, c.pageMaxMs});
        QString emails;
        crawler.CrawlSiteForEmails(server.Url("localhost"), emails);

        const QString dump = log.join('\n');
        const QString last = ":   страницу: " + server.Url("localhost", "/last");
        ASSERT_GE(log.size(), 3) << dump.toStdString();
        EXPECT_EQ(log.mid(log.size() - 2), (QStringList{last, ": Найден email: last@site.ru"}))
            << dump.toStdString();
        const QStringList before = log.mid(0, log.size() - 2);
        const bool seen = std::any_of(before.begin(), before.end(), [&](const QString& line) {
            return c.prefixOnly ? line.startsWith(c.expected) : line == c.expected;
        });
        EXPECT_TRUE(seen) << dump.toStdString();
        EXPECT_TRUE(emails.endsWith("last@site.ru")) << emails.toStdString();
        if (c.failure) {
            EXPECT_EQ(HostileFailure(server, c), c.failure);
        }
    }
}

// A page of `count` distinct addresses.
std::string DistinctAddresses(int page, int count) {
    std::string body;
    for (int i = 0; i < count; ++i) {
        body += "<p>user" + std::to_string(i) + "@page" + std::to_string(page) + ".ru</p>";
    }
    return body;
}

// A start page linking to nine pages full of distinct addresses: the site adds kMaxSiteEmails
// addresses to its cell and as many lines to the log, one line says that the rest were passed
// over, and the pages left are not fetched, since they could add nothing.
TEST(HostileSites, ASiteFullOfAddressesAddsNoMoreThanItsBound) {
    SiteServer server;
    std::string start;
    for (int page = 1; page <= 9; ++page) {
        start += "<a href=\"/p" + std::to_string(page) + "\">p</a>";
        server.Add("localhost", "/p" + std::to_string(page), Html(DistinctAddresses(page, 3000)));
    }
    server.Add("localhost", "/", Html(start));

    RunFlags flags;
    NoPause clock;
    TenPages live;
    QStringList log;
    SiteCrawler crawler({flags, clock, live, [&](const QString& line) { log.append(line); }}, {});
    QString emails;
    EXPECT_TRUE(crawler.CrawlSiteForEmails(server.Url("localhost"), emails));

    EXPECT_EQ(emails.split(", ").size(), kMaxSiteEmails);
    EXPECT_TRUE(emails.startsWith("user0@page1.ru, user1@page1.ru, "));
    EXPECT_EQ(log.filter(QRegularExpression("^: Найден email: ")).size(), kMaxSiteEmails);
    EXPECT_EQ(log.last(), ": Сайт localhost: найдено больше 100 адресов, остальные пропущены");
    EXPECT_EQ(log.size(), kMaxSiteEmails + 3);  // the site, its first page, the bound
    EXPECT_EQ(server.Visits(), (std::vector<std::string>{"localhost /", "localhost /p1"}));
}

}  // namespace
}  // namespace orgvizor
