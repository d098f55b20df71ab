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
    // Empty: no proxy; "system": the system's; else the proxy's address (net/proxy_choice.h).
    QString proxy;
};

enum class SettingType { Flag, Number, Date, Text };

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
    QString StoredSettings::*text = nullptr;  // defaults to empty
    // Flags: 0 or 1; numbers: the value; dates: days before today; texts: none (empty).
    int defaultValue = 0;
    // Numbers only: their bounds.
    int minimum = std::numeric_limits<int>::min();
    int maximum = std::numeric_limits<int>::max();
    bool lockedDuringRun = false;  // the run disables its control while it goes on
};

inline constexpr int kScanPagesMin = 1;
inline constexpr int kScanPagesMax = 100;
inline constexpr int kIntervalMin = 0;
inline constexpr int kSiteWorkersMin = 1;
inline constexpr int kSiteWorkersMax = 8;

// The keys in the order the file's table gives them, which is the order they are written in.
// Constant, so that the window can check at build time that each has its control.
inline constexpr std::array kSettingKeys = std::to_array<SettingKey>({
    {.name = "ScanSites",
     .control = "RetrieveEmailFromSiteCheckBox",
     .type = SettingType::Flag,
     .flag = &StoredSettings::scanSites,
     .defaultValue = 1,
     .lockedDuringRun = true},
    {.name = "FilterDates",
     .control = "FilterDatesCheckBox",
     .type = SettingType::Flag,
     .flag = &StoredSettings::filterDates,
     .lockedDuringRun = true},
    {.name = "FilterMoney",
     .control = "FilterMoneyCheckBox",
     .type = SettingType::Flag,
     .flag = &StoredSettings::filterMoney,
     .lockedDuringRun = true},
    {.name = "FilterStaff",
     .control = "FilterStaffCheckBox",
     .type = SettingType::Flag,
     .flag = &StoredSettings::filterStaff},
    {.name = "DopOKVED",
     .control = "DopOkvedCheckBox",
     .type = SettingType::Flag,
     .flag = &StoredSettings::dopOkved,
     .lockedDuringRun = true},
    {.name = "Licenses",
     .control = "LicCheckBox",
     .type = SettingType::Flag,
     .flag = &StoredSettings::licenses,
     .lockedDuringRun = true},
    {.name = "SRO",
     .control = "SroCheckBox",
     .type = SettingType::Flag,
     .flag = &StoredSettings::sro,
     .lockedDuringRun = true},
    {.name = "Courts",
     .control = "CourtsCheckBox",
     .type = SettingType::Flag,
     .flag = &StoredSettings::courts,
     .lockedDuringRun = true},
    {.name = "Transport",
     .control = "TransportCheckBox",
     .type = SettingType::Flag,
     .flag = &StoredSettings::transport,
     .lockedDuringRun = true},
    {.name = "ScanPages",
     .control = "ScanPagesLimitEdit",
     .type = SettingType::Number,
     .number = &StoredSettings::scanPages,
     .defaultValue = 10,
     .minimum = kScanPagesMin,
     .maximum = kScanPagesMax},
    {.name = "DateFrom",
     .control = "DateFromPicker",
     .type = SettingType::Date,
     .date = &StoredSettings::dateFrom,
     .defaultValue = 30,
     .lockedDuringRun = true},
    {.name = "DateTo",
     .control = "DateToPicker",
     .type = SettingType::Date,
     .date = &StoredSettings::dateTo,
     .lockedDuringRun = true},
    {.name = "MoneyFrom",
     .control = "MoneyMinJvSpinEdit",
     .type = SettingType::Number,
     .number = &StoredSettings::moneyFrom,
     .lockedDuringRun = true},
    {.name = "MoneyTo",
     .control = "MoneyMaxJvSpinEdit",
     .type = SettingType::Number,
     .number = &StoredSettings::moneyTo,
     .lockedDuringRun = true},
    {.name = "StaffFrom",
     .control = "StaffMinJvSpinEdit",
     .type = SettingType::Number,
     .number = &StoredSettings::staffFrom},
    {.name = "StaffTo",
     .control = "StaffMaxJvSpinEdit",
     .type = SettingType::Number,
     .number = &StoredSettings::staffTo},
    {.name = "Interval",
     .control = "IntervalSpinEdit",
     .type = SettingType::Number,
     .number = &StoredSettings::interval,
     .defaultValue = 1,
     .minimum = kIntervalMin},
    {.name = "SiteWorkers",
     .control = "SiteWorkersSpinEdit",
     .type = SettingType::Number,
     .number = &StoredSettings::siteWorkers,
     .defaultValue = 4,
     .minimum = kSiteWorkersMin,
     .maximum = kSiteWorkersMax,
     .lockedDuringRun = true},
    {.name = "SkipExported",
     .control = "SkipExportedCheckBox",
     .type = SettingType::Flag,
     .flag = &StoredSettings::skipExported,
     .lockedDuringRun = true},
    {.name = "Proxy",
     .control = "ProxyComboBox",
     .type = SettingType::Text,
     .text = &StoredSettings::proxy,
     .lockedDuringRun = true},
});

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
