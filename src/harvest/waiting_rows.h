#pragma once

// The rows that wait, in the run's order, for their site visits: a row is written once its visit
// and those of every row before it are done, so the table keeps the order of the search however
// the visits end.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

#include "harvest/company_row.h"
#include "harvest/site_visits.h"

namespace orgvizor {

// A company's row, with the visit of its site when it has one.
struct WaitingRow {
    CompanyRow row;
    QString name;                            // the company's, heading its visit's log lines
    std::shared_ptr<const SiteVisit> visit;  // none: the company has no site to visit
};

// Where the rows go once their visits are done.
struct WaitingRowsOutlet {
    std::function<void(const QString& message)> log;            // a line stamped now
    std::function<void(const QStringList& lines)> appendLines;  // lines stamped already
    std::function<void(const CompanyRow& row)> write;
};

class WaitingRows {
  public:
    // Rows that may wait per crawl worker: enough that one slow site does not hold the service
    // calls up at once, few enough that memory stays flat.
    static constexpr size_t kRowsPerWorker = 8;

    // `visits` may be none when the run visits no sites (no row then has a visit).
    WaitingRows(SiteVisits* visits, int workers, WaitingRowsOutlet outlet);

    // Queues the row and writes those that are ready. When the window is full, waits for the
    // oldest visit, so that the service calls wait for the sites.
    void Queue(WaitingRow row);
    // Waits for every visit and writes what is left.
    void Finish();
    // After an error: ends the visits as after a stop and writes the rows whose visits were
    // complete; an error then is not reported, the one that ended the run is.
    void Abandon() noexcept;

    size_t Count() const { return rows_.size(); }

  private:
    void WriteReadyRows();
    void WriteRow(WaitingRow& waiting);

    SiteVisits* visits_;
    size_t most_;
    WaitingRowsOutlet outlet_;
    std::deque<WaitingRow> rows_;
};

}  // namespace orgvizor
