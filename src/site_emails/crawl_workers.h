#pragma once

// Site visits on threads of their own, beside the run's service calls. Each worker has a crawler
// of its own (HTTP client, cookie store, link list), so two visits never share a connection or a
// cookie, and the service's session cookies never reach a site.

#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "site_emails/site_crawl.h"

namespace orgvizor {

// One company's visit: what it found and what it logged. A worker fills it; the other members
// may be read once `done` is true.
struct SiteVisit {
    QString site;        // the company's site value
    QString emails;      // the addresses found, as CrawlSiteForEmails appends them
    QStringList lines;   // the visit's log lines, stamped when they were logged
    bool ended = false;  // a stop (or the abandonment of the crawls) ended it early
    std::atomic<bool> done{false};
};

class CrawlWorkers {
  public:
    // Starts `count` workers. The environment's log is not used: each visit keeps its lines.
    CrawlWorkers(int count, const SiteCrawlEnvironment& env, const HttpClientSettings& http,
                 SitePageLimits limits = {});
    // Abandons the visits not done and waits for the workers to end.
    ~CrawlWorkers();
    CrawlWorkers(const CrawlWorkers&) = delete;
    CrawlWorkers& operator=(const CrawlWorkers&) = delete;

    // Queues a visit of the site; a free worker takes it up, in the order of queueing.
    std::shared_ptr<const SiteVisit> Visit(const QString& siteValue);

    // Waits until the visit is done. A stop of the run ends every visit at once (an aborted
    // transfer), so the wait is short after one.
    void WaitUntilDone(const SiteVisit& visit) const;

    // Ends the visits under way and those queued as after a stop (for a run that ended in an
    // error, without a stop request).
    void Abandon();

  private:
    struct Worker;
    void Work(Worker& worker);
    std::shared_ptr<SiteVisit> NextVisit();
    void MarkDone(SiteVisit& visit);

    std::atomic<bool> abandoned_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<std::shared_ptr<SiteVisit>> queue_;
    bool closing_ = false;
    std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace orgvizor
