#pragma once

#include <QSet>
#include <QString>
#include <optional>
#include <unordered_set>

namespace orgvizor {

// The directory ids of the companies a run has met, for telling repeats. A day-long run meets
// hundreds of thousands: an id that is a plain whole number (as the service gives them) is kept
// as one, a tenth of its text's memory; any other id is kept as text. Either way two ids are the
// same exactly when their texts are.
class CompanyIds {
  public:
    void Insert(const QString& id) {
        if (const auto number = AsNumber(id)) {
            numbers_.insert(*number);
        } else {
            texts_.insert(id);
        }
    }
    bool Contains(const QString& id) const {
        const auto number = AsNumber(id);
        return number ? numbers_.count(*number) > 0 : texts_.contains(id);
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

    std::unordered_set<qint64> numbers_;
    QSet<QString> texts_;
};

}  // namespace orgvizor
