#pragma once

// Where a run's site visits are made. The rows that wait for them (`WaitingRows`) see only this.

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

  private:
    CrawlWorkers workers_;
};

}  // namespace orgvizor
