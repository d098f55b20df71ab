/*
 * Parses an INI file once, in the constructor, into a flat list of section, key and value in file
 * order; later lookups search that list and don't touch the file again. The integer, boolean and
 * date reads take the text from ReadString, which is empty for a missing key, and then parse it. A
 * missing key and an unreadable value therefore both end in the caller's fallback, and HasValue
 * tells the two apart.
 */
#include "common/profile_file.h"

#include <limits>

#include "common/log_line.h"
#include "common/text_file.h"

namespace orgvizor {
namespace {

QString Unquoted(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first) {
            return value.mid(1, value.size() - 2);
        }
    }
    return value;
}

}  // namespace

ProfileFile::ProfileFile(const QString& path) {
    const auto lines = ReadTextLines(path);
    if (!lines) {
        return;
    }
    QString section;
    bool inSection = false;
    for (const QString& raw : *lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // Text after the bracket is dropped, and a missing bracket is forgiven: "[Main] x" and
            // "[Main" both open Main.
            section = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            inSection = true;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines before the first header, comments, and lines with no key in front of the
        // equals sign.
        if (!inSection || equals <= 0 || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        // Trimming comes before unquoting, so blanks inside the quotes survive.
        entries_.push_back(
            {section, line.left(equals).trimmed(), Unquoted(line.mid(equals + 1).trimmed())});
    }
}

const QString* ProfileFile::FindValue(const QString& section, const QString& key) const {
    for (const Entry& entry : entries_) {
        if (entry.section.compare(section, Qt::CaseInsensitive) == 0 &&
            entry.key.compare(key, Qt::CaseInsensitive) == 0) {
            // Points into entries_, which stays unchanged after construction, so it is good for
            // the object's lifetime.
            return &entry.value;
        }
    }
    return nullptr;
}

bool ProfileFile::HasValue(const QString& section, const QString& key) const {
    return FindValue(section, key) != nullptr;
}

QString ProfileFile::ReadString(const QString& section, const QString& key,
                                const QString& fallback) const {
    const QString* value = FindValue(section, key);
    return value != nullptr ? *value : fallback;
}

int ProfileFile::ReadInteger(const QString& section, const QString& key, int fallback) const {
    int value = 0;
    return ParseProfileInteger(ReadString(section, key), &value) ? value : fallback;
}

bool ProfileFile::ReadBool(const QString& section, const QString& key, bool fallback) const {
    // Any nonzero integer is true; a word such as "true" is no integer and gives the fallback.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

QDate ProfileFile::ReadDate(const QString& section, const QString& key, const QDate& fallback,
                            const QLocale& locale) const {
    const QDate date = ParseShortDate(ReadString(section, key), locale);
    return date.isValid() ? date : fallback;
}

// A refused text leaves *value untouched.
bool ParseProfileInteger(const QString& text, int* value) {
    bool ok = false;
    qlonglong parsed = 0;
    if (text.size() >= 3 &&
        (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X")))) {
        const QString digits = text.mid(2);
        if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
            return false;
        }
        // Hexadecimal values name a 32-bit pattern, so 0xFFFFFFFF is -1.
        const qulonglong bits = digits.toULongLong(&ok, 16);
        if (!ok || bits > std::numeric_limits<uint32_t>::max()) {
            return false;
        }
        *value = static_cast<int>(static_cast<uint32_t>(bits));
        return true;
    }
    for (const QChar c : text) {
        // Refuses blanks, which toLongLong would skip; a misplaced sign, as in "1-2", passes here
        // and fails in the conversion.
        if (!c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('-')) {
            return false;
        }
    }
    parsed = text.toLongLong(&ok, 10);
    // Parsed as 64 bits so the range is checked before narrowing: 2147483648 converts but is
    // refused.
    if (!ok || parsed < std::numeric_limits<int>::min() ||
        parsed > std::numeric_limits<int>::max()) {
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

QDate ParseShortDate(const QString& text, const QLocale& locale) {
    // The order of day, month and year comes from the format; the separators may be any
    // non-digit characters, and day and month may have one or two digits.
    const QString format = ShortDateFormat(locale);
    // Each letter counts once, where it first appears: "dd.MM.yyyy" gives "dMy".
    QString order;
    for (const QChar c : format) {
        if ((c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) &&
            !order.contains(c)) {
            order += c;
        }
    }
    QStringList parts;
    QString current;
    for (const QChar c : text.trimmed()) {
        if (c.isDigit()) {
            current += c;
        } else if (!current.isEmpty()) {
            parts.append(current);
            current.clear();
        } else {
            // A separator with no digits before it refuses the text, as in "1..2.2024"; a single
            // one at the end passes.
            return {};
        }
    }
    if (!current.isEmpty()) {
        parts.append(current);
    }
    if (parts.size() != 3 || order.size() != 3) {
        return {};
    }
    int day = 0;
    int month = 0;
    int year = 0;
    for (int i = 0; i < 3; ++i) {
        const int number = parts.at(i).toInt();
        switch (order.at(i).toLatin1()) {
            case 'd':
                day = number;
                break;
            case 'M':
                month = number;
                break;
            default:
                // One or two digits mean this century: "24" gives 2024 and "99" gives 2099.
                year = parts.at(i).size() <= 2 ? 2000 + number : number;
                break;
        }
    }
    // An impossible day, such as 31 April, makes an invalid QDate, which ReadDate turns into its
    // fallback.
    return QDate(year, month, day);
}

}  // namespace orgvizor
