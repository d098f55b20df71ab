#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace orgvizor {

// A log line: date and time in the regional short date and long time formats, a blank, then the
// message, whose control characters (a company name or site from outside may hold CR, LF or ESC)
// become blanks. An empty message gives an empty line with no date or time.
QString FormatLogLine(const QString& message, const QDateTime& when,
                      const QLocale& locale = QLocale::system());

// Log lines of the current time, as FormatLogLine makes them. The date and time change once a
// second at most, so they are formatted once a second rather than for every line (a run may
// log hundreds of lines a second, and reading the local time is not cheap).
class LogLineMaker {
  public:
    QString Line(const QString& message);

  private:
    qint64 second_ = -1;  // seconds since the epoch that stamp_ shows
    QString stamp_;       // the line's text before the message
};

// The regional short date format with a two-digit year widened to four digits.
QString ShortDateFormat(const QLocale& locale = QLocale::system());

// The regional long time format without a time-zone name.
QString LongTimeFormat(const QLocale& locale = QLocale::system());

}  // namespace orgvizor
