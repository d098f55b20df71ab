#include "common/stored_settings.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "common/error.h"
#include "common/profile_file.h"
#include "common/profile_writer.h"

namespace orgvizor {
namespace {

constexpr int kNoMinimum = std::numeric_limits<int>::min();
constexpr int kNoMaximum = std::numeric_limits<int>::max();

constexpr SettingKey Flag(const char* name, const char* control, bool StoredSettings::*member,
                          bool on, bool locked) {
    return {name, control, SettingType::Flag, member, nullptr, nullptr, on ? 1 : 0, 0, 1, locked};
}

constexpr SettingKey Number(const char* name, const char* control, int StoredSettings::*member,
                            int value, int minimum = kNoMinimum, int maximum = kNoMaximum,
                            bool locked = false) {
    return {name,    control, SettingType::Number, nullptr, member, nullptr, value, minimum,
            maximum, locked};
}

constexpr SettingKey Date(const char* name, const char* control, QDate StoredSettings::*member,
                          int daysBeforeToday) {
    return {name,   control,         SettingType::Date, nullptr,    nullptr,
            member, daysBeforeToday, kNoMinimum,        kNoMaximum, true};
}

const std::array<SettingKey, kSettingKeyCount> kKeys = {
    Flag("ScanSites", "RetrieveEmailFromSiteCheckBox", &StoredSettings::scanSites, true, true),
    Flag("FilterDates", "FilterDatesCheckBox", &StoredSettings::filterDates, false, true),
    Flag("FilterMoney", "FilterMoneyCheckBox", &StoredSettings::filterMoney, false, true),
    Flag("FilterStaff", "FilterStaffCheckBox", &StoredSettings::filterStaff, false, false),
    Flag("DopOKVED", "DopOkvedCheckBox", &StoredSettings::dopOkved, false, true),
    Flag("Licenses", "LicCheckBox", &StoredSettings::licenses, false, true),
    Flag("SRO", "SroCheckBox", &StoredSettings::sro, false, true),
    Flag("Courts", "CourtsCheckBox", &StoredSettings::courts, false, true),
    Flag("Transport", "TransportCheckBox", &StoredSettings::transport, false, true),
    Number("ScanPages", "ScanPagesLimitEdit", &StoredSettings::scanPages, 10, kScanPagesMin,
           kScanPagesMax),
    Date("DateFrom", "DateFromPicker", &StoredSettings::dateFrom, 30),
    Date("DateTo", "DateToPicker", &StoredSettings::dateTo, 0),
    Number("MoneyFrom", "MoneyMinJvSpinEdit", &StoredSettings::moneyFrom, 0, kNoMinimum, kNoMaximum,
           true),
    Number("MoneyTo", "MoneyMaxJvSpinEdit", &StoredSettings::moneyTo, 0, kNoMinimum, kNoMaximum,
           true),
    Number("StaffFrom", "StaffMinJvSpinEdit", &StoredSettings::staffFrom, 0),
    Number("StaffTo", "StaffMaxJvSpinEdit", &StoredSettings::staffTo, 0),
    Number("Interval", "IntervalSpinEdit", &StoredSettings::interval, 1, kIntervalMin),
    Number("SiteWorkers", "SiteWorkersSpinEdit", &StoredSettings::siteWorkers, 1, kSiteWorkersMin,
           kSiteWorkersMax, true),
    Flag("SkipExported", "SkipExportedCheckBox", &StoredSettings::skipExported, false, true),
};

const QString kSection = QStringLiteral("Settings");

}  // namespace

const std::array<SettingKey, kSettingKeyCount>& SettingKeys() {
    return kKeys;
}

const SettingKey& SettingKeyNamed(const char* name) {
    for (const SettingKey& key : kKeys) {
        if (std::strcmp(key.name, name) == 0) {
            return key;
        }
    }
    throw std::out_of_range(name);
}

StoredSettings DefaultSettings(const QDate& today) {
    StoredSettings s;
    for (const SettingKey& key : kKeys) {
        switch (key.type) {
            case SettingType::Flag:
                s.*key.flag = key.defaultValue != 0;
                break;
            case SettingType::Number:
                s.*key.number = key.defaultValue;
                break;
            case SettingType::Date:
                s.*key.date = today.addDays(-key.defaultValue);
                break;
        }
    }
    return s;
}

StoredSettings LoadStoredSettings(const QString& path, const QDate& today, QString* error) {
    StoredSettings s = DefaultSettings(today);
    std::optional<ProfileFile> file;
    try {
        file.emplace(path);
    } catch (const Error& e) {
        if (error != nullptr) {
            *error = e.text();
        }
        return s;  // a file that cannot be read counts as an empty one
    }
    for (const SettingKey& key : kKeys) {
        const QString name = QLatin1String(key.name);
        switch (key.type) {
            case SettingType::Flag:
                s.*key.flag = file->ReadBool(kSection, name, s.*key.flag);
                break;
            case SettingType::Number:
                s.*key.number = std::clamp(file->ReadInteger(kSection, name, s.*key.number),
                                           key.minimum, key.maximum);
                break;
            case SettingType::Date:
                s.*key.date = file->ReadDate(kSection, name, s.*key.date);
                break;
        }
    }
    return s;
}

void SaveStoredSettings(const QString& path, const StoredSettings& s, const QLocale& locale) {
    std::vector<ProfileValue> values;
    for (const SettingKey& key : kKeys) {
        QString text;
        switch (key.type) {
            case SettingType::Flag:
                text = FormatProfileBool(s.*key.flag);
                break;
            case SettingType::Number:
                text = QString::number(s.*key.number);
                break;
            case SettingType::Date:
                text = FormatProfileDate(s.*key.date, locale);
                break;
        }
        values.push_back({QLatin1String(key.name), text});
    }
    WriteProfileValues(path, kSection, values);
}

}  // namespace orgvizor
