#include "site_emails/site_crawl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "site_server.h"
#include "support/fake_clock.h"
#include "support/test_files.h"

namespace orgvizor {
namespace {

using testing::FakeClock;
using testing::Html;
using testing::Redirect;
using testing::SitePage;
using testing::SiteServer;
using testing::WithCookie;
using testing::WriteTestFileIn;

// Page limits handed out one per reading; the last one repeats.
class PageLimits : public LiveSettings {
  public:
    explicit PageLimits(std::deque<int> limits) : limits_(std::move(limits)) {}
    int IntervalSeconds() const override { return 0; }
    int ScanPagesLimit() const override {
        ++readings;
        const int limit = limits_.front();
        if (limits_.size() > 1) {
            limits_.pop_front();
        }
        return limit;
    }
    mutable int readings = 0;

  private:
    mutable std::deque<int> limits_;
};

class SiteCrawl : public ::testing::Test {
  protected:
    void Crawl(const QString& site, std::deque<int> limits = {10}) {
        PageLimits live(std::move(limits));
        SiteCrawler crawler({flags_, clock_, live, [&](const QString& line) { log_.append(line); }},
                            HttpClientSettings{});
        crawler.CrawlSiteForEmails(site, emails_);
        readings_ = live.readings;
    }
    std::string Port() const { return std::to_string(server_.port()); }
    // An address on the test server, as text for a page body.
    std::string At(const char* host, const char* path) const {
        return server_.Url(host, path).toStdString();
    }
    QString Loading(const QString& address) const { return ": Загружаем сайт: " + address; }
    QString Visiting(const char* host, const char* path) const {
        return ":   страницу: " + server_.Url(host, path);
    }

    SiteServer server_;
    RunFlags flags_;
    FakeClock clock_;
    QStringList log_;
    QString emails_;
    int readings_ = 0;
};

const char kStartPage[] =
    "<html><a href=\"/a\">A</a> <a href='/b'>B</a> <A HREF=/c>C</A>"
    "<a href=\"/login\">in</a><a href=\"/doc.pdf\">doc</a><a href=\"http://other.test/x\">x</a>"
    "<a href=\"/a\">A again</a> Пишите: start@site.ru</html>";

void AddThreePageSite(SiteServer& server) {
    server.Add("localhost", "/", Html(kStartPage));
    server.Add("localhost", "/a", Html("a@site.ru and START@site.ru"));
    server.Add("localhost", "/b", Html("nothing here"));
    server.Add("localhost", "/c", Html("c@site.ru"));
}

TEST_F(SiteCrawl, VisitsTheLinkedPagesInTheOrderOfTheirLinks) {
    AddThreePageSite(server_);
    Crawl(server_.Url("localhost"));
    EXPECT_EQ(server_.Visits(), (std::vector<std::string>{"localhost /", "localhost /a",
                                                          "localhost /b", "localhost /c"}));
    EXPECT_EQ(log_, (QStringList{Loading(server_.Url("localhost")), ": Найден email: start@site.ru",
                                 Visiting("localhost", "/a"), ": Найден email: a@site.ru",
                                 Visiting("localhost", "/b"), Visiting("localhost", "/c"),
                                 ": Найден email: c@site.ru"}));
    EXPECT_EQ(emails_, "start@site.ru, a@site.ru, c@site.ru");
    EXPECT_EQ(readings_, 2);
}

TEST_F(SiteCrawl, PageLimitCountsTheStartPage) {
    AddThreePageSite(server_);
    const struct {
        int limit;
        std::vector<std::string> visits;
        int pageLines;
    } cases[] = {
        {1, {"localhost /"}, 0},
        {2, {"localhost /", "localhost /a"}, 1},
        {3, {"localhost /", "localhost /a", "localhost /b"}, 2},
    };
    for (const auto& c : cases) {
        SiteServer server;
        AddThreePageSite(server);
        log_.clear();
        emails_.clear();
        PageLimits live({c.limit});
        SiteCrawler crawler({flags_, clock_, live, [&](const QString& line) { log_.append(line); }},
                            HttpClientSettings{});
        crawler.CrawlSiteForEmails(server.Url("localhost"), emails_);
        EXPECT_EQ(server.Visits(), c.visits) << c.limit;
        EXPECT_EQ(log_.filter(":   страницу: ").size(), c.pageLines) << c.limit;
    }
}

TEST_F(SiteCrawl, LinksOfAnEarlierSiteAreNeverWalkedForAnother) {
    AddThreePageSite(server_);
    server_.Add("127.0.0.1", "/", Html("<a href=/own>own</a> b@other.ru"));
    PageLimits live({10, 10, 1, 10});  // the limit rises between the two readings of site 2
    SiteCrawler crawler({flags_, clock_, live, [&](const QString& line) { log_.append(line); }},
                        HttpClientSettings{});
    crawler.CrawlSiteForEmails(server_.Url("localhost"), emails_);
    QString second;
    crawler.CrawlSiteForEmails(server_.Url("127.0.0.1"), second);
    EXPECT_EQ(server_.Visits(),
              (std::vector<std::string>{"localhost /", "localhost /a", "localhost /b",
                                        "localhost /c", "127.0.0.1 /"}));
    EXPECT_EQ(second, "b@other.ru");
}

TEST_F(SiteCrawl, TheAddressFinallyReachedDecidesTheSite) {
    const std::string home = At("127.0.0.1", "/home");
    server_.Add("localhost", "/", Redirect(home));
    server_.Add("127.0.0.1", "/home",
                Html("<a href=\"" + At("127.0.0.1", "/x") +
                     "\">x</a><a href=/y>y</a>"
                     "<a href=\"" +
                     At("localhost", "/z") + "\">z</a>"));
    server_.Add("127.0.0.1", "/x", Html("x@moved.ru"));
    server_.Add("127.0.0.1", "/y", Html("y@moved.ru"));
    server_.Add("localhost", "/z", Html("z@old.ru"));
    Crawl(server_.Url("localhost"));
    EXPECT_EQ(server_.Visits(), (std::vector<std::string>{"localhost /", "127.0.0.1 /home",
                                                          "127.0.0.1 /x", "127.0.0.1 /y"}));
    EXPECT_EQ(emails_, "x@moved.ru, y@moved.ru");
}

TEST_F(SiteCrawl, UserNameAndPasswordDoNotDecideTheSite) {
    server_.Add("localhost", "/",
                Html("<a href=\"" + At("localhost", "/x") + "\">x</a><a href=/y>y</a>"));
    server_.Add("localhost", "/x", Html("x@site.ru"));
    server_.Add("localhost", "/y", Html("y@site.ru"));
    Crawl(QString("http://user:secret@localhost:%1/").arg(server_.port()));
    EXPECT_EQ(server_.Visits(),
              (std::vector<std::string>{"localhost /", "localhost /x", "localhost /y"}));
    EXPECT_TRUE(log_.contains(Visiting("localhost", "/y"))) << log_.join('\n').toStdString();

    const struct {
        const char* address;
        const char* expected;
    } cases[] = {
        {"http://u:p@h.test:81/a@b", "http://h.test:81/a@b"},
        {"https://u@h.test", "https://h.test"},
        {"http://h.test/?mail=a@b", "http://h.test/?mail=a@b"},
        {"http://h.test", "http://h.test"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithoutUserInfo(c.address), c.expected) << c.address;
    }
}

TEST_F(SiteCrawl, AFailingFurtherPageIsLoggedAndTheNextOneVisited) {
    AddThreePageSite(server_);
    server_.Add("localhost", "/a", Html("a@site.ru", 500));
    Crawl(server_.Url("localhost"));
    EXPECT_EQ(log_, (QStringList{Loading(server_.Url("localhost")), ": Найден email: start@site.ru",
                                 Visiting("localhost", "/a"),
                                 ": страница не загружается (HTTP/1.1 500 Internal Server Error)",
                                 Visiting("localhost", "/b"), Visiting("localhost", "/c"),
                                 ": Найден email: c@site.ru"}));
    EXPECT_EQ(emails_, "start@site.ru, c@site.ru");
}

TEST_F(SiteCrawl, AStartPageThatCannotBeFetchedEndsTheVisit) {
    QTemporaryDir local;
    const QString localPage =
        WriteTestFileIn(local, "page.html", "<a href=/x>x</a> secret@local.test");
    server_.Add("localhost", "/missing", Html("", 404));
    server_.Add("localhost", "/to-file", Redirect("file://" + localPage.toStdString()));
    // Redirects to other schemes, on this server's own address.
    const std::string at = "127.0.0.1:" + std::to_string(server_.port());
    const std::string otherSchemes[] = {"ftp://" + at + "/",     "gopher://" + at + "/1x",
                                        "dict://" + at + "/d:x", "telnet://" + at + "/",
                                        "ldap://" + at + "/",    "data:text/html,data@page.test"};
    for (size_t i = 0; i < std::size(otherSchemes); ++i) {
        server_.Add("localhost", "/to-other-" + std::to_string(i), Redirect(otherSchemes[i]));
    }
    server_.Add("localhost", "/huge", Html(std::string(kSitePageMaxBytes + 1, 'x')));
    QString closedAddress;
    {
        SiteServer closed;
        closedAddress = closed.Url("localhost");
    }  // its port is closed now
    const struct {
        QString site;
        QString message;  // empty: any text
    } cases[] = {
        {server_.Url("localhost", "/missing"), "HTTP/1.1 404 Not Found"},
        {"file://" + localPage, ""},
        {server_.Url("localhost", "/to-file"), ""},
        {"ftp://localhost:" + QString::number(server_.port()) + "/", ""},
        {"gopher://localhost:" + QString::number(server_.port()) + "/1x", ""},
        {"dict://localhost:" + QString::number(server_.port()) + "/d:x", ""},
        {"ldap://localhost:" + QString::number(server_.port()) + "/", ""},
        {server_.Url("localhost", "/to-other-0"), ""},
        {server_.Url("localhost", "/to-other-1"), ""},
        {server_.Url("localhost", "/to-other-2"), ""},
        {server_.Url("localhost", "/to-other-3"), ""},
        {server_.Url("localhost", "/to-other-4"), ""},
        {server_.Url("localhost", "/to-other-5"), ""},
        {server_.Url("localhost", "/huge"),
         QString("Ответ длиннее %1 байт, чтение прервано").arg(kSitePageMaxBytes)},
        {closedAddress, ""},
    };
    for (const auto& c : cases) {
        log_.clear();
        emails_.clear();
        Crawl(c.site);
        ASSERT_EQ(log_.size(), 2) << c.site.toStdString() << "\n" << log_.join('\n').toStdString();
        EXPECT_EQ(log_[0], Loading(c.site));
        EXPECT_TRUE(log_[1].startsWith(": сайт не загружается (") && log_[1].endsWith(")"))
            << log_[1].toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(log_[1], ": сайт не загружается (" + c.message + ")");
        }
        EXPECT_EQ(emails_, "");
    }
}

TEST_F(SiteCrawl, SiteValueForms) {
    server_.Add("localhost", "/", Html("root@site.ru"));
    server_.Add("localhost", "/%D0%BA%D0%BE%D0%BD%D1%82%D0%B0%D0%BA%D1%82%D1%8B",
                Html("kontakty@site.ru"));
    const QString hostAndPort = "localhost:" + QString::number(server_.port());
    const struct {
        QString site;
        QString logged;
        QString emails;
    } cases[] = {
        {hostAndPort, "http://" + hostAndPort, "root@site.ru"},
        {"http://" + hostAndPort + "/,http://127.0.0.1/", "http://" + hostAndPort + "/",
         "root@site.ru"},
        {"http://" + hostAndPort + "/контакты", "http://" + hostAndPort + "/контакты",
         "kontakty@site.ru"},
    };
    for (const auto& c : cases) {
        log_.clear();
        emails_.clear();
        Crawl(c.site);
        EXPECT_EQ(log_.value(0), Loading(c.logged));
        EXPECT_EQ(emails_, c.emails) << c.site.toStdString();
    }
    // An https address keeps its scheme (and this plain server cannot answer it).
    log_.clear();
    Crawl("https://" + hostAndPort + "/");
    EXPECT_EQ(log_.value(0), Loading("https://" + hostAndPort + "/"));
    EXPECT_TRUE(log_.value(1).startsWith(": сайт не загружается ("));
}

TEST_F(SiteCrawl, AStopDuringAPageEndsTheVisitWithoutAWord) {
    for (const char* stopAt : {"/", "/b"}) {
        SiteServer server;
        AddThreePageSite(server);
        server.Add("localhost", "/a", Html("a@site.ru"));
        SitePage stopping = Html(std::string(stopAt) == "/" ? kStartPage : "late@site.ru");
        stopping.whileAnswering = [this] { flags_.RequestStop(); };
        server.Add("localhost", stopAt, stopping);
        flags_.Reset();
        log_.clear();
        emails_.clear();
        PageLimits live({10});
        SiteCrawler crawler({flags_, clock_, live, [&](const QString& line) { log_.append(line); }},
                            HttpClientSettings{});
        crawler.CrawlSiteForEmails(server.Url("localhost"), emails_);

        QStringList expected{": Загружаем сайт: " + server.Url("localhost")};
        if (std::string(stopAt) == "/b") {
            expected << ": Найден email: start@site.ru"
                     << ":   страницу: " + server.Url("localhost", "/a")
                     << ": Найден email: a@site.ru"
                     << ":   страницу: " + server.Url("localhost", "/b");
        }
        EXPECT_EQ(log_, expected) << stopAt;
        EXPECT_EQ(emails_, std::string(stopAt) == "/b" ? "start@site.ru, a@site.ru" : "") << stopAt;
        EXPECT_EQ(server.Visits().back(), std::string("localhost ") + stopAt);
    }
}

TEST_F(SiteCrawl, APauseHoldsTheVisitAfterEachPage) {
    AddThreePageSite(server_);
    std::vector<size_t> pagesAtEachWait;
    clock_.onSleep = [&](uint32_t) {
        pagesAtEachWait.push_back(server_.Visits().size());
        flags_.pauseRequested = false;
    };
    for (const char* path : {"/", "/a", "/b", "/c"}) {
        SitePage page = Html(path == std::string("/") ? kStartPage : "p@site.ru");
        page.whileAnswering = [this] { flags_.pauseRequested = true; };
        server_.Add("localhost", path, page);
    }
    Crawl(server_.Url("localhost"));
    EXPECT_EQ(pagesAtEachWait, (std::vector<size_t>{1, 2, 3, 4}));
}

TEST_F(SiteCrawl, CookiesStayWithTheirSites) {
    // The directory service's client holds a session cookie for this very host name.
    server_.Add("localhost", "/service", WithCookie(Html("signed in"), "sid=session; Path=/"));
    HttpClient service;
    service.Get(QString::fromStdString(At("localhost", "/service")));
    service.Get(QString::fromStdString(At("localhost", "/service")));
    ASSERT_EQ(server_.Requests().back().cookies, "sid=session");

    server_.Add("localhost", "/", WithCookie(Html("<a href=/a>a</a>"), "visit=1; Path=/"));
    server_.Add("localhost", "/a", Html("a@site.ru"));
    server_.Add("127.0.0.1", "/", Html("<a href=/b>b</a>"));
    server_.Add("127.0.0.1", "/b", Html("b@site.ru"));
    PageLimits live({10});
    SiteCrawler crawler({flags_, clock_, live, [&](const QString& line) { log_.append(line); }},
                        HttpClientSettings{});
    crawler.CrawlSiteForEmails(server_.Url("localhost"), emails_);
    crawler.CrawlSiteForEmails(server_.Url("127.0.0.1"), emails_);

    const std::vector<testing::SiteRequest> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[2].cookies, "");         // localhost /: no service cookie
    EXPECT_EQ(requests[3].cookies, "visit=1");  // localhost /a: the site's own cookie only
    EXPECT_EQ(requests[4].cookies, "");         // 127.0.0.1 /
    EXPECT_EQ(requests[5].cookies, "");         // 127.0.0.1 /b
    EXPECT_FALSE(service.CookieLines().join(' ').contains("visit"));
}

TEST(HttpClientBodyLimit, ABodyBeyondTheLimitFailsTheRequest) {
    SiteServer server;
    server.Add("localhost", "/exact", Html(std::string(1000, 'e')));
    server.Add("localhost", "/over", Html(std::string(1001, 'o')));
    HttpClientSettings settings;
    settings.maxBodyBytes = 1000;
    HttpClient client(settings);
    EXPECT_EQ(client.Get(server.Url("localhost", "/exact")).body.size(), 1000);
    try {
        client.Get(server.Url("localhost", "/over"));
        ADD_FAILURE() << "no error for a body over the limit";
    } catch (const HttpBodyTooLarge& e) {
        EXPECT_EQ(e.text(), "Ответ длиннее 1000 байт, чтение прервано");
    }
    // The client goes on working, and without a limit nothing is cut.
    EXPECT_EQ(client.Get(server.Url("localhost", "/exact")).body.size(), 1000);
    HttpClient unlimited;
    EXPECT_EQ(unlimited.Get(server.Url("localhost", "/over")).body.size(), 1001);
}

}  // namespace
}  // namespace orgvizor
