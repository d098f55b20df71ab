#pragma once

#include <QSet>
#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

namespace orgvizor {

// Whole numbers in about eight bytes each: a sorted list, and the numbers inserted since it was
// last sorted in a short list of their own that is merged into it when full. (A node-based hash
// set takes five times the memory; a hundred thousand companies made it the run's largest part.)
class CompactNumberSet {
  public:
    void Insert(qint64 number) {
        if (Contains(number)) {
            return;
        }
        recent_.push_back(number);
        if (recent_.size() >= kRecentMost) {
            MergeRecent();
        }
    }
    bool Contains(qint64 number) const {
        return std::binary_search(sorted_.begin(), sorted_.end(), number) ||
               std::find(recent_.begin(), recent_.end(), number) != recent_.end();
    }

  private:
    static constexpr std::size_t kRecentMost = 1024;

    void MergeRecent() {
        std::sort(recent_.begin(), recent_.end());
        const std::size_t before = sorted_.size();
        if (sorted_.capacity() < before + recent_.size()) {
            sorted_.reserve(before + before / 4 + kRecentMost);  // a quarter's room, not double
        }
        sorted_.insert(sorted_.end(), recent_.begin(), recent_.end());
        std::inplace_merge(sorted_.begin(), sorted_.begin() + static_cast<std::ptrdiff_t>(before),
                           sorted_.end());
        recent_.clear();
    }

    std::vector<qint64> sorted_;
    std::vector<qint64> recent_;
};

// The directory ids of the companies a run has met, for telling repeats. A day-long run meets
// hundreds of thousands: an id that is a plain whole number (as the service gives them) is kept
// as one, a fraction of its text's memory; any other id is kept as text. Either way two ids are
// the same exactly when their texts are.
class CompanyIds {
  public:
    void Insert(const QString& id) {
        if (const auto number = AsNumber(id)) {
            numbers_.Insert(*number);
        } else {
            texts_.insert(id);
        }
    }
    bool Contains(const QString& id) const {
        const auto number = AsNumber(id);
        return number ? numbers_.Contains(*number) : texts_.contains(id);
    }

  private:
    // The number whose decimal text the id is, character for character ("101", "-7"; not "0101",
    // "+1" or " 1").
    static std::optional<qint64> AsNumber(const QString& id) {
        bool ok = false;
        const qint64 number = id.toLongLong(&ok);
        if (!ok || QString::number(number) != id) {
            return std::nullopt;
        }
        return number;
    }

    CompactNumberSet numbers_;
    QSet<QString> texts_;
};

}  // namespace orgvizor
