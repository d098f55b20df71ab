#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace orgvizor {

// A log line: date and time in the regional short date and long time formats, a blank, then the
// message. An empty message gives an empty line with no date or time.
QString FormatLogLine(const QString& message, const QDateTime& when,
                      const QLocale& locale = QLocale::system());

// The regional short date format with a two-digit year widened to four digits.
QString ShortDateFormat(const QLocale& locale = QLocale::system());

// The regional long time format without a time-zone name.
QString LongTimeFormat(const QLocale& locale = QLocale::system());

}  // namespace orgvizor
