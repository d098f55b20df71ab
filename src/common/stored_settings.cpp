/*
 * Moves settings between the INI section and StoredSettings by walking kSettingKeys, whose member
 * pointers name the field each key fills. Loading starts from DefaultSettings and then overwrites
 * field by field, while saving formats the same keys into one batch. A row must set the pointer
 * that matches its type, since the switches dereference that one.
 */
#include "common/stored_settings.h"

#include <algorithm>
#include <optional>

#include "common/error.h"
#include "common/profile_file.h"
#include "common/profile_writer.h"

namespace orgvizor {
namespace {

const QString kSection = QStringLiteral("Settings");

}  // namespace

StoredSettings DefaultSettings(const QDate& today) {
    StoredSettings s;
    for (const SettingKey& key : kSettingKeys) {
        switch (key.type) {
            case SettingType::Flag:
                s.*key.flag = key.defaultValue != 0;
                break;
            case SettingType::Number:
                s.*key.number = key.defaultValue;
                break;
            case SettingType::Date:
                // The default counts days back: DateFrom's 30 turns 31 March into 1 March, and
                // DateTo's 0 gives today.
                s.*key.date = today.addDays(-key.defaultValue);
                break;
            case SettingType::Text:
                (s.*key.text).clear();
                break;
        }
    }
    return s;
}

StoredSettings LoadStoredSettings(const QString& path, const QDate& today, QString* error) {
    StoredSettings s = DefaultSettings(today);
    // Optional, so that the file can be opened inside the try block and still be used after it.
    std::optional<ProfileFile> file;
    try {
        file.emplace(path);
    } catch (const Error& e) {
        if (error != nullptr) {
            *error = e.text();
        }
        return s;  // a file that cannot be read counts as an empty one
    }
    for (const SettingKey& key : kSettingKeys) {
        const QString name = QLatin1String(key.name);
        switch (key.type) {
            case SettingType::Flag:
                // The field's current value, still the default at this point, is passed as the
                // fallback for a key that gives none.
                s.*key.flag = file->ReadBool(kSection, name, s.*key.flag);
                break;
            case SettingType::Number:
                // ScanPages=500 is read as 100 and SiteWorkers=0 as 1. Keys without bounds in the
                // table keep the whole int range.
                s.*key.number = std::clamp(file->ReadInteger(kSection, name, s.*key.number),
                                           key.minimum, key.maximum);
                break;
            case SettingType::Date:
                s.*key.date = file->ReadDate(kSection, name, s.*key.date);
                break;
            case SettingType::Text:
                s.*key.text = file->ReadString(kSection, name, s.*key.text);
                break;
        }
    }
    return s;
}

// Values are written as they stand, since bounds are applied on loading only. The locale shapes
// dates alone; numbers are written without digit grouping.
void SaveStoredSettings(const QString& path, const StoredSettings& s, const QLocale& locale) {
    std::vector<ProfileValue> values;
    for (const SettingKey& key : kSettingKeys) {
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
            case SettingType::Text:
                text = s.*key.text;
                break;
        }
        values.push_back({QLatin1String(key.name), text});
    }
    WriteProfileValues(path, kSection, values);
}

}  // namespace orgvizor
