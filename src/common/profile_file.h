#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace orgvizor {

// An INI file read the way the Windows profile functions read one: section and key names
// compare without regard to case, the first matching key counts, values are trimmed and lose
// one pair of surrounding quotes.
class ProfileFile {
  public:
    // Reads the file; a missing file reads as empty.
    explicit ProfileFile(const QString& path);

    bool HasValue(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key,
                       const QString& fallback = QString()) const;
    int ReadInteger(const QString& section, const QString& key, int fallback) const;
    bool ReadBool(const QString& section, const QString& key, bool fallback) const;
    QDate ReadDate(const QString& section, const QString& key, const QDate& fallback,
                   const QLocale& locale = QLocale::system()) const;

  private:
    const QString* FindValue(const QString& section, const QString& key) const;

    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    std::vector<Entry> entries_;
};

// A whole decimal integer; three or more characters beginning with 0x or 0X are hexadecimal.
bool ParseProfileInteger(const QString& text, int* value);

// A date in the regional short date format (day, month and year as separate numbers).
QDate ParseShortDate(const QString& text, const QLocale& locale = QLocale::system());

}  // namespace orgvizor
