#include "harvest/waiting_rows.h"

namespace orgvizor {

WaitingRows::WaitingRows(SiteVisits* visits, int workers, WaitingRowsOutlet outlet)
    : visits_(visits),
      most_(kRowsPerWorker * static_cast<size_t>(std::max(workers, 1))),
      outlet_(std::move(outlet)) {}

void WaitingRows::Queue(WaitingRow row) {
    rows_.push_back(std::move(row));
    WriteReadyRows();
    while (rows_.size() >= most_) {
        visits_->WaitUntilDone(*rows_.front().visit);
        WriteReadyRows();
    }
}

void WaitingRows::WriteReadyRows() {
    while (!rows_.empty()) {
        const WaitingRow& next = rows_.front();
        if (next.visit && !next.visit->done.load()) {
            return;
        }
        // Out of the window before it is written: a row whose writing failed is not tried again.
        WaitingRow ready = std::move(rows_.front());
        rows_.pop_front();
        WriteRow(ready);
    }
}

void WaitingRows::WriteRow(WaitingRow& waiting) {
    if (!waiting.visit) {
        outlet_.write(waiting.row);
        return;
    }
    if (!visits_->LogsAsItGoes()) {
        // The visit's lines come as one block, under the company's name, when its row is
        // written.
        outlet_.log(QStringLiteral(": Сайт компании ") + waiting.name + QLatin1Char(':'));
        outlet_.appendLines(waiting.visit->lines);
    }
    if (waiting.visit->ended) {
        return;  // a stop cut the visit short: the company is not complete
    }
    waiting.row[kSiteEmails] = waiting.visit->emails;
    outlet_.write(waiting.row);
}

void WaitingRows::Finish() {
    while (!rows_.empty()) {
        if (rows_.front().visit) {
            visits_->WaitUntilDone(*rows_.front().visit);
        }
        WriteReadyRows();
    }
}

void WaitingRows::Abandon() noexcept {
    if (visits_ == nullptr) {
        return;
    }
    visits_->Abandon();
    try {
        Finish();
    } catch (...) {
        // The error that ended the run is the one to report; a row that cannot be written now
        // fails for the same reason.
    }
}

}  // namespace orgvizor
