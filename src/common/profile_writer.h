#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <vector>

namespace orgvizor {

struct ProfileValue {
    QString key;
    QString value;
};

// Writes keys of one section of an INI file in place, the way the Windows profile functions
// write them one at a time: the first line of the section whose key matches (letter case
// ignored) gets the new value and keeps the key's spelling; a key the section lacks is added
// after the section's last non-blank line; a missing section is added at the end with its keys.
// Every other line, comments, other sections and line ends included, stays byte for byte, and
// the file keeps its encoding (byte-order mark or ANSI code page). A missing file is created in
// the ANSI code page. The values are applied in order and the file is written once.
// Throws Error when the file cannot be read or written.
void WriteProfileValues(const QString& path, const QString& section,
                        const std::vector<ProfileValue>& values);

// A date as the profile stores it: the regional short date format, no time.
QString FormatProfileDate(const QDate& date, const QLocale& locale = QLocale::system());

// A boolean as the profile stores it: "1" or "0".
inline QString FormatProfileBool(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace orgvizor
