#pragma once

// Where a run's site visits are made: on the run's thread with one worker, by crawl workers with
// more. The rows that wait for the visits (`WaitingRows`) see only this, so a visit's result
// reaches its row one way whichever makes it.

#include <QString>
#include <memory>

#include "site_emails/crawl_workers.h"

namespace orgvizor {

class SiteVisits {
  public:
    virtual ~SiteVisits() = default;

    // Hands the visit of the site over; what it finds is known once its `done` is true.
    virtual std::shared_ptr<const SiteVisit> Visit(const QString& siteValue) = 0;
    // Waits until the visit is done.
    virtual void WaitUntilDone(const SiteVisit& visit) = 0;
    // Ends the visits under way and those handed over as after a stop.
    virtual void Abandon() = 0;
    // Whether a visit's lines join the run's log as they come, rather than kept in the visit.
    virtual bool LogsAsItGoes() const = 0;
};

// One worker: each visit is made on the run's thread while it is handed over, its lines logged
// as they come. A stop during it throws RunStopped, as in every step of the run's thread, so
// its company gets no further request and no row.
class InlineSiteVisits : public SiteVisits {
  public:
    InlineSiteVisits(const SiteCrawlEnvironment& env, const HttpClientSettings& http)
        : crawler_(env, http) {}

    std::shared_ptr<const SiteVisit> Visit(const QString& siteValue) override;
    void WaitUntilDone(const SiteVisit& visit) override { (void)visit; }  // done when made
    void Abandon() override {}  // nothing is under way when the run abandons its rows
    bool LogsAsItGoes() const override { return true; }

  private:
    SiteCrawler crawler_;
};

// The visits made by crawl workers beside the run's service calls; each keeps its log lines.
class WorkerSiteVisits : public SiteVisits {
  public:
    WorkerSiteVisits(int workers, const SiteCrawlEnvironment& env, const HttpClientSettings& http)
        : workers_(workers, env, http) {}

    std::shared_ptr<const SiteVisit> Visit(const QString& siteValue) override {
        return workers_.Visit(siteValue);
    }
    void WaitUntilDone(const SiteVisit& visit) override { workers_.WaitUntilDone(visit); }
    void Abandon() override { workers_.Abandon(); }
    bool LogsAsItGoes() const override { return false; }

  private:
    CrawlWorkers workers_;
};

}  // namespace orgvizor
