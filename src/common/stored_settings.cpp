#include "common/stored_settings.h"

#include <algorithm>

#include "common/profile_file.h"
#include "common/profile_writer.h"

namespace orgvizor {

StoredSettings LoadStoredSettings(const QString& path, const QDate& today) {
    const ProfileFile file(path);
    const QString section = QStringLiteral("Settings");
    StoredSettings s;
    auto flag = [&](const char* key, bool fallback) {
        return file.ReadBool(section, QLatin1String(key), fallback);
    };
    auto number = [&](const char* key, int fallback) {
        return file.ReadInteger(section, QLatin1String(key), fallback);
    };
    s.scanSites = flag("ScanSites", true);
    s.filterDates = flag("FilterDates", false);
    s.filterMoney = flag("FilterMoney", false);
    s.filterStaff = flag("FilterStaff", false);
    s.dopOkved = flag("DopOKVED", false);
    s.licenses = flag("Licenses", false);
    s.sro = flag("SRO", false);
    s.courts = flag("Courts", false);
    s.transport = flag("Transport", false);
    s.scanPages = std::clamp(number("ScanPages", 10), kScanPagesMin, kScanPagesMax);
    s.dateFrom = file.ReadDate(section, QStringLiteral("DateFrom"), today.addDays(-30));
    s.dateTo = file.ReadDate(section, QStringLiteral("DateTo"), today);
    s.moneyFrom = number("MoneyFrom", 0);
    s.moneyTo = number("MoneyTo", 0);
    s.staffFrom = number("StaffFrom", 0);
    s.staffTo = number("StaffTo", 0);
    s.interval = std::max(number("Interval", 1), kIntervalMin);
    return s;
}

void SaveStoredSettings(const QString& path, const StoredSettings& s, const QLocale& locale) {
    auto flag = [](bool value) { return FormatProfileBool(value); };
    auto number = [](int value) { return QString::number(value); };
    WriteProfileValues(path, QStringLiteral("Settings"),
                       {{QStringLiteral("ScanSites"), flag(s.scanSites)},
                        {QStringLiteral("FilterDates"), flag(s.filterDates)},
                        {QStringLiteral("FilterMoney"), flag(s.filterMoney)},
                        {QStringLiteral("FilterStaff"), flag(s.filterStaff)},
                        {QStringLiteral("DopOKVED"), flag(s.dopOkved)},
                        {QStringLiteral("Licenses"), flag(s.licenses)},
                        {QStringLiteral("SRO"), flag(s.sro)},
                        {QStringLiteral("Courts"), flag(s.courts)},
                        {QStringLiteral("Transport"), flag(s.transport)},
                        {QStringLiteral("ScanPages"), number(s.scanPages)},
                        {QStringLiteral("DateFrom"), FormatProfileDate(s.dateFrom, locale)},
                        {QStringLiteral("DateTo"), FormatProfileDate(s.dateTo, locale)},
                        {QStringLiteral("MoneyFrom"), number(s.moneyFrom)},
                        {QStringLiteral("MoneyTo"), number(s.moneyTo)},
                        {QStringLiteral("StaffFrom"), number(s.staffFrom)},
                        {QStringLiteral("StaffTo"), number(s.staffTo)},
                        {QStringLiteral("Interval"), number(s.interval)}});
}

}  // namespace orgvizor
