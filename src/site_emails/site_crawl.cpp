#include "site_emails/site_crawl.h"

#include <QUrl>
#include <mutex>

#include "common/error.h"
#include "site_emails/site_links.h"
#include "site_emails/url_encoding.h"

namespace orgvizor {
namespace {

HttpClientSettings ForSites(HttpClientSettings settings, const SitePageLimits& limits) {
    settings.maxBodyBytes = limits.maxBytes;
    settings.totalTimeoutMs = limits.maxMs;
    return settings;
}

// An error's text on one line.
QString OneLine(const std::exception& e) {
    QString text = ErrorText(e);
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// The host of a site's address, for the log; the address itself when it names none.
QString SiteHost(const QString& address) {
    const QString host = QUrl(address).host();
    return host.isEmpty() ? address : host;
}

}  // namespace

QString WithoutUserInfo(const QString& address) {
    const qsizetype scheme = address.indexOf(u"://");
    const qsizetype hostStart = scheme < 0 ? 0 : scheme + 3;
    qsizetype authorityEnd = address.size();
    for (const QChar end : {QChar(u'/'), QChar(u'?'), QChar(u'#')}) {
        const qsizetype at = address.indexOf(end, hostStart);
        if (at >= 0 && at < authorityEnd) {
            authorityEnd = at;
        }
    }
    if (authorityEnd <= hostStart) {
        return address;
    }
    const qsizetype at = address.lastIndexOf(u'@', authorityEnd - 1);
    if (at < hostStart) {
        return address;
    }
    return address.left(hostStart) + address.mid(at + 1);
}

SiteCrawler::SiteCrawler(SiteCrawlEnvironment env, HttpClientSettings http, SitePageLimits limits)
    : env_(std::move(env)), http_(ForSites(std::move(http), limits)) {}

// The client of one visit, known to Wake while the visit lasts.
class SiteCrawler::VisitClient {
  public:
    explicit VisitClient(SiteCrawler& crawler)
        : crawler_(crawler),
          client_(crawler.http_),
          abortOnStop_(client_, crawler.env_.flags, [&crawler] { return crawler.Stopping(); }) {
        const std::lock_guard lock(crawler_.visitMutex_);
        crawler_.visitClient_ = &client_;
    }
    ~VisitClient() {
        const std::lock_guard lock(crawler_.visitMutex_);
        crawler_.visitClient_ = nullptr;
    }
    VisitClient(const VisitClient&) = delete;
    VisitClient& operator=(const VisitClient&) = delete;

    HttpClient& Http() { return client_; }

  private:
    SiteCrawler& crawler_;
    HttpClient client_;
    AbortOnStop abortOnStop_;
};

void SiteCrawler::Wake() {
    const std::lock_guard lock(visitMutex_);
    if (visitClient_ != nullptr) {
        visitClient_->Wake();
    }
}

bool SiteCrawler::Stopping() const {
    return env_.flags.Stopping() || (env_.abandoned != nullptr && env_.abandoned->load());
}

void SiteCrawler::WaitWhilePaused() const {
    orgvizor::WaitWhilePaused(env_.flags, env_.clock, [this] { return Stopping(); });
}

SiteCrawler::PageEnd SiteCrawler::ScanPage(HttpClient& http, const QString& url,
                                           const QString& address, QString& siteEmails,
                                           const std::function<void(const HttpAnswer&)>& seeFirst) {
    HttpAnswer page = http.Get(url);
    if (Stopping()) {
        return PageEnd::Stopped;  // a stop during the page's request ends the visit silently
    }
    WaitWhilePaused();
    if (seeFirst) {
        seeFirst(page);
    }
    const EmailScanEnd end = ScanPageForEmails(pattern_, std::move(page.body), siteEmails, env_.log,
                                               [this] { return Stopping(); });
    if (end != EmailScanEnd::SiteFull) {
        return PageEnd::Scanned;
    }
    env_.log(QStringLiteral(": Сайт %1: найдено больше %2 адресов, остальные пропущены")
                 .arg(SiteHost(address), QString::number(kMaxSiteEmails)));
    return PageEnd::SiteFull;
}

bool SiteCrawler::CrawlSiteForEmails(const QString& siteValue, QString& siteEmails) {
    QString address = siteValue;
    if (!address.contains(u"://")) {
        address.prepend(QStringLiteral("http://"));
    }
    const qsizetype comma = address.indexOf(u',');
    if (comma >= 0) {
        address.truncate(comma);
    }
    env_.log(QStringLiteral(": Загружаем сайт: ") + address);
    if (Stopping()) {
        return false;
    }
    try {
        // A client of its own for every visit: what a client keeps of the hosts it has met
        // (names resolved, connections, cookies) would otherwise grow with every site, and each
        // request would cost more than the one before.
        VisitClient visit(*this);
        HttpClient& http = visit.Http();
        // The list is refilled only with a limit above 1; a list left from an earlier site is
        // never walked for this one.
        bool linksOfThisSite = false;
        const PageEnd start =
            ScanPage(http, EncodeUrl(address), address, siteEmails, [&](const HttpAnswer& page) {
                if (env_.live.ScanPagesLimit() > 1) {
                    CollectSiteLinks(WithoutUserInfo(page.finalUrl), page.body, links_);
                    linksOfThisSite = true;
                }
            });
        if (start == PageEnd::Stopped || Stopping()) {
            return false;  // a stop during the request or the scan
        }

        // A full cell leaves nothing for further pages to add.
        const int limit = start == PageEnd::Scanned ? env_.live.ScanPagesLimit() : 1;
        for (int i = 1; i <= limit - 1; ++i) {
            if (!linksOfThisSite || links_.size() < i) {
                break;
            }
            if (Stopping()) {
                return false;
            }
            const QString link = links_.at(i - 1);
            env_.log(QStringLiteral(":   страницу: ") + link);
            if (Stopping()) {
                return false;
            }
            try {
                const PageEnd page = ScanPage(http, EncodeUrl(link), address, siteEmails);
                if (page == PageEnd::Stopped) {
                    return false;
                }
                if (page == PageEnd::SiteFull) {
                    break;  // no room for more: the pages left could add nothing
                }
            } catch (const std::exception& e) {
                if (Stopping()) {
                    return false;  // the transfer was aborted for the stop
                }
                http.CloseConnection();
                env_.log(QStringLiteral(": страница не загружается (") + OneLine(e) +
                         QStringLiteral(")"));
            }
        }
        return !Stopping();
    } catch (const std::exception& e) {
        if (Stopping()) {
            return false;  // the transfer was aborted for the stop
        }
        env_.log(QStringLiteral(": сайт не загружается (") + OneLine(e) + QStringLiteral(")"));
    }
    return true;
}

}  // namespace orgvizor
