/*
 * Runs site visits on worker threads fed from one queue. Visit queues a shared SiteVisit, a worker
 * takes it through NextVisit, crawls it in Work and publishes it with MarkDone, which wakes
 * WaitUntilDone. One mutex guards the queue, the closing flag and the setting of done, and one
 * condition variable signals changes to all three.
 */
#include "site_emails/crawl_workers.h"

#include "common/log_line.h"

namespace orgvizor {

struct CrawlWorkers::Worker {
    SiteVisit* current = nullptr;  // the visit under way; only the worker's thread touches it
    LogLineMaker stamp;
    std::unique_ptr<SiteCrawler> crawler;
    std::thread thread;
};

CrawlWorkers::CrawlWorkers(int count, const SiteCrawlEnvironment& env,
                           const HttpClientSettings& http, SitePageLimits limits) {
    for (int i = 0; i < count; ++i) {
        auto worker = std::make_unique<Worker>();
        Worker* w = worker.get();
        SiteCrawlEnvironment own{
            env.flags, env.clock, env.live,
            [w](const QString& message) { w->current->lines.append(w->stamp.Line(message)); },
            &abandoned_};
        w->crawler = std::make_unique<SiteCrawler>(std::move(own), http, limits);
        workers_.push_back(std::move(worker));
    }
    // The threads start once every crawler exists, so none sees the list half made.
    for (auto& worker : workers_) {
        worker->thread = std::thread([this, w = worker.get()] { Work(*w); });
    }
}

CrawlWorkers::~CrawlWorkers() {
    Abandon();
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    for (auto& worker : workers_) {
        worker->thread.join();
    }
}

std::shared_ptr<const SiteVisit> CrawlWorkers::Visit(const QString& siteValue) {
    auto visit = std::make_shared<SiteVisit>();
    visit->site = siteValue;
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(visit);
    }
    // Workers and WaitUntilDone callers sleep on the same condition variable, so waking just one
    // thread could wake a caller and leave the visit unclaimed.
    changed_.notify_all();
    return visit;
}

void CrawlWorkers::WaitUntilDone(const SiteVisit& visit) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&visit] { return visit.done.load(); });
}

void CrawlWorkers::Abandon() {
    abandoned_ = true;
    for (auto& worker : workers_) {
        worker->crawler->Wake();
    }
}

std::shared_ptr<SiteVisit> CrawlWorkers::NextVisit() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    // The queue decides, not the closing flag: with three visits still queued at destruction, all
    // three are handed out and marked done before the workers get null and end.
    if (queue_.empty()) {
        return nullptr;
    }
    std::shared_ptr<SiteVisit> visit = std::move(queue_.front());
    queue_.pop_front();
    return visit;
}

void CrawlWorkers::MarkDone(SiteVisit& visit) {
    {
        // The flag is atomic, yet set under the mutex: otherwise a waiter could find it false,
        // miss the notification and then sleep on.
        const std::lock_guard lock(mutex_);
        visit.done = true;
    }
    changed_.notify_all();
}

void CrawlWorkers::Work(Worker& worker) {
    while (const std::shared_ptr<SiteVisit> visit = NextVisit()) {
        // A pause holds the visits not yet begun as it holds the pages of those under way.
        worker.crawler->WaitWhilePaused();
        if (worker.crawler->Stopping()) {
            visit->ended = true;
        } else {
            // The log callback appends through this pointer, so it must be set before the crawl
            // starts.
            worker.current = visit.get();
            visit->ended = !worker.crawler->CrawlSiteForEmails(visit->site, visit->emails);
            worker.current = nullptr;
        }
        MarkDone(*visit);
    }
}

}  // namespace orgvizor
