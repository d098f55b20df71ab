#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <array>
#include <limits>

namespace orgvizor {

// The run options kept in settings.ini, section "Settings". Members start zero; the defaults
// are the table's (DefaultSettings).
struct StoredSettings {
    bool scanSites = false;
    bool filterDates = false;
    bool filterMoney = false;
    bool filterStaff = false;
    bool dopOkved = false;
    bool licenses = false;
    bool sro = false;
    bool courts = false;
    bool transport = false;
    int scanPages = 0;
    QDate dateFrom;
    QDate dateTo;
    int moneyFrom = 0;
    int moneyTo = 0;
    int staffFrom = 0;
    int staffTo = 0;
    int interval = 0;
    // Keys that older settings files lack: absent, they read as their defaults, with which a
    // run behaves as before they existed.
    int siteWorkers = 0;
    bool skipExported = false;
};

enum class SettingType { Flag, Number, Date };

// One key of the section: the member that holds it, its default and bounds, and the window
// control bound to it (by object name). The reader, the writer, the window and the headless
// program all go through this table.
struct SettingKey {
    const char* name;
    const char* control;
    SettingType type;
    bool StoredSettings::*flag = nullptr;
    int StoredSettings::*number = nullptr;
    QDate StoredSettings::*date = nullptr;
    // Flags: 0 or 1; numbers: the value; dates: days before today.
    int defaultValue = 0;
    int minimum = std::numeric_limits<int>::min();
    int maximum = std::numeric_limits<int>::max();
    bool lockedDuringRun = false;  // the run disables its control while it goes on
};

inline constexpr int kScanPagesMin = 1;
inline constexpr int kScanPagesMax = 100;
inline constexpr int kIntervalMin = 0;
inline constexpr int kSiteWorkersMin = 1;
inline constexpr int kSiteWorkersMax = 8;
inline constexpr int kSettingKeyCount = 19;

// The keys in the order the file's table gives them, which is the order they are written in.
const std::array<SettingKey, kSettingKeyCount>& SettingKeys();

// The key of that name (as written in the table); throws std::out_of_range for another name.
const SettingKey& SettingKeyNamed(const char* name);

// Every key at its default; `today` fixes the default dates.
StoredSettings DefaultSettings(const QDate& today);

// Reads settings.ini; a missing or unreadable file, or value, takes the default, and values
// outside a control's bounds are held at the nearest bound. `today` fixes the default dates.
// Why a file that exists could not be read goes to `error`, when given.
StoredSettings LoadStoredSettings(const QString& path, const QDate& today,
                                  QString* error = nullptr);

// Writes all the keys, in the order of the table, in place (see WriteProfileValues).
void SaveStoredSettings(const QString& path, const StoredSettings& settings,
                        const QLocale& locale = QLocale::system());

}  // namespace orgvizor
