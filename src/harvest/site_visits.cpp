#include "harvest/site_visits.h"

#include "common/run_end.h"

namespace orgvizor {

std::shared_ptr<const SiteVisit> InlineSiteVisits::Visit(const QString& siteValue) {
    auto visit = std::make_shared<SiteVisit>();
    visit->site = siteValue;
    if (!crawler_.CrawlSiteForEmails(siteValue, visit->emails)) {
        throw RunStopped{};  // the site's addresses may be incomplete: no row
    }
    visit->done = true;
    return visit;
}

}  // namespace orgvizor
