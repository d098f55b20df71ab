#pragma once

// The visit of one company's web site: its start page, then up to the page limit the same-site
// pages that the start page links to, with every e-mail address found in their text.

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>

#include "common/run_flags.h"
#include "common/tick_clock.h"
#include "net/abort_on_stop.h"
#include "net/http_client.h"
#include "site_emails/email_scan.h"

namespace orgvizor {

// A site page's body is read up to this many bytes; a longer one counts as a failed page.
inline constexpr qint64 kSitePageMaxBytes = 8 * 1024 * 1024;
// No site page may take longer than this in all, however slowly its bytes keep coming.
inline constexpr int kSitePageMaxMs = 120000;

// The limits of one site page. A run uses the defaults; the tests prove the mechanism with
// smaller ones instead of waiting minutes.
struct SitePageLimits {
    qint64 maxBytes = kSitePageMaxBytes;
    int maxMs = kSitePageMaxMs;
};

struct SiteCrawlEnvironment {
    RunFlags& flags;
    TickClock& clock;
    const LiveSettings& live;  // the page limit, read afresh for every site
    std::function<void(const QString&)> log;
    // Set when the crawls are abandoned without a stop of the run (the run ended in an error):
    // counts as a stop for the crawl. None: only the run's stop counts.
    const std::atomic<bool>* abandoned = nullptr;
};

// The site visits of one crawl worker: the e-mail pattern compiled once, the link list, and for
// every visit an HTTP client of its own. Sites are asked with the same settings as the directory
// service (user agent, time-outs, trusted roots), plus the page limits above, but with a cookie
// store of their own, so that the service's session cookies never reach a company's site and the
// sites' cookies never join the saved session.
class SiteCrawler {
  public:
    SiteCrawler(SiteCrawlEnvironment env, HttpClientSettings http, SitePageLimits limits = {});

    // Visits the site and appends the addresses found to `siteEmails`. Failures are logged and
    // end the visit (or, for a further page, that page only); a stop request ends it at once,
    // aborting a page under way. Returns false when a stop ended the visit, so that what it
    // found may be incomplete.
    bool CrawlSiteForEmails(const QString& siteValue, QString& siteEmails);

    bool UsesJit() const { return pattern_.UsesJit(); }

    // A stop of the run, or the crawls abandoned.
    bool Stopping() const;
    // While a pause is requested and no stop, waits in steps of 100 ms.
    void WaitWhilePaused() const;
    // Makes a page under way ask at once whether the crawl is stopping (after the crawls are
    // abandoned; a stop of the run wakes it itself). Safe from any thread.
    void Wake();

  private:
    class VisitClient;

    enum class PageEnd { Stopped, Scanned, SiteFull };
    // One page of the visit to `address`: got, then (unless a stop came during its request) a
    // pause waited out, the page shown to `seeFirst`, and scanned (and freed). A full cell is
    // logged.
    PageEnd ScanPage(HttpClient& http, const QString& url, const QString& address,
                     QString& siteEmails,
                     const std::function<void(const HttpAnswer&)>& seeFirst = {});

    SiteCrawlEnvironment env_;
    HttpClientSettings http_;  // a visit's client is made with these
    // The client of the visit under way, for Wake. A page's answer is of no use once a stop is
    // requested: the visit's transfers end at once (AbortOnStop).
    std::mutex visitMutex_;
    HttpClient* visitClient_ = nullptr;
    EmailPattern pattern_;
    QStringList links_;
};

// The address without the user name and password that may stand before its host.
QString WithoutUserInfo(const QString& address);

}  // namespace orgvizor
