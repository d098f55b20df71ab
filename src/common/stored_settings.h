#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace orgvizor {

// The run options kept in settings.ini, section "Settings", with their defaults.
struct StoredSettings {
    bool scanSites = true;
    bool filterDates = false;
    bool filterMoney = false;
    bool filterStaff = false;
    bool dopOkved = false;
    bool licenses = false;
    bool sro = false;
    bool courts = false;
    bool transport = false;
    int scanPages = 10;
    QDate dateFrom;
    QDate dateTo;
    int moneyFrom = 0;
    int moneyTo = 0;
    int staffFrom = 0;
    int staffTo = 0;
    int interval = 1;
};

inline constexpr int kScanPagesMin = 1;
inline constexpr int kScanPagesMax = 100;
inline constexpr int kIntervalMin = 0;

// Reads settings.ini; missing or unreadable values take their defaults, and values outside a
// control's bounds are held at the nearest bound. `today` fixes the default dates.
StoredSettings LoadStoredSettings(const QString& path, const QDate& today);

// Writes all seventeen keys, in the order of the file's table, in place (see WriteProfileValues).
void SaveStoredSettings(const QString& path, const StoredSettings& settings,
                        const QLocale& locale = QLocale::system());

}  // namespace orgvizor
