#include "common/log_line.h"

#include <stdlib.h>
#include <time.h>

#include "common/text_helpers.h"

namespace orgvizor {
namespace {

#if defined(__GLIBC__)
// Lines are stamped on several threads (the run's, the crawl workers', the window's), and Qt
// calls tzset() for every conversion to local time. With TZ unset, glibc's tzset() reads the
// zone afresh every time, freeing and allocating its copy of the zone's name, and two threads
// stamping at once race there. So the local time is set up once, before main and thus before
// any thread: an unset TZ becomes ":/etc/localtime", the zone glibc takes when TZ is unset (Qt
// reads it so too), and a later tzset() finds TZ unchanged and touches nothing.
const bool kLocalTimeSetUp = [] {
    if (getenv("TZ") == nullptr) {
        setenv("TZ", ":/etc/localtime", 0);
    }
    tzset();
    return true;
}();
#endif

// Walks a Qt date-time format, handing each run of one unquoted pattern letter to `change`,
// which returns its replacement. Quoted literal text is kept as it is.
template <typename Change>
QString RewritePatternRuns(const QString& format, Change change) {
    QString result;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype close = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? format.size() : close + 1;
            result += format.mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype end = i;
        while (end < format.size() && format.at(end) == c) {
            ++end;
        }
        result += change(format.mid(i, end - i));
        i = end;
    }
    return result;
}

}  // namespace

QString ShortDateFormat(const QLocale& locale) {
    return RewritePatternRuns(locale.dateFormat(QLocale::ShortFormat), [](const QString& run) {
        return run == QLatin1String("yy") ? QStringLiteral("yyyy") : run;
    });
}

QString LongTimeFormat(const QLocale& locale) {
    const QString withoutZone = RewritePatternRuns(
        locale.timeFormat(QLocale::LongFormat),
        [](const QString& run) { return run.startsWith(QLatin1Char('t')) ? QString() : run; });
    return withoutZone.trimmed();
}

namespace {

QString Stamp(const QDateTime& when, const QLocale& locale) {
    return locale.toString(when.date(), ShortDateFormat(locale)) + QLatin1Char(' ') +
           locale.toString(when.time(), LongTimeFormat(locale));
}

}  // namespace

QString FormatLogLine(const QString& message, const QDateTime& when, const QLocale& locale) {
    if (message.isEmpty()) {
        return {};
    }
    return Stamp(when, locale) + ControlsToBlanks(message);
}

QString LogLineMaker::Line(const QString& message) {
    if (message.isEmpty()) {
        return {};
    }
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != second_) {
        second_ = second;
        stamp_ = Stamp(QDateTime::fromSecsSinceEpoch(second), QLocale::system());
    }
    return stamp_ + ControlsToBlanks(message);
}

}  // namespace orgvizor
