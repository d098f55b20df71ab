/*
 * Turns a StoredCookie into two text forms and back: the Set-Cookie line, and the seven-field line
 * that libcurl exchanges with CookieStore. Text in the Set-Cookie form is checked attribute by
 * attribute against the origin host and the caller's clock, while a store line is checked only for
 * its field count and a non-empty domain and name. In both, an expiry of 0 marks a session cookie.
 * The functions keep no state between calls.
 */
#include "net/cookie_lines.h"

#include <QLocale>
#include <QStringList>
#include <QTimeZone>
#include <algorithm>

namespace orgvizor {
namespace {

const QString kHttpOnlyPrefix = QStringLiteral("#HttpOnly_");

// The latest expiry the file form can write and read back: 9999-12-31 23:59:59 UTC. A later one
// is cut to it (RFC 6265 lets a client use the last date it can represent); written as it is,
// it would give an Expires date that no reader takes, and the cookie would come back as a
// session cookie.
constexpr qint64 kLatestExpiry = 253402300799;

// Names, values and paths go into a tab-separated store line: no control characters allowed.
bool IsCleanToken(const QString& text) {
    for (const QChar c : text) {
        // A semicolon is refused as well, because it separates the parts of the Set-Cookie form.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char(';')) {
            return false;
        }
    }
    return true;
}

// The C locale keeps day and month names English on every system; names in the user's language
// could not be read back by ParseHttpDate. GMT is literal text here, so the time has to be in UTC
// already.
QString HttpDate(qint64 secondsSinceEpoch) {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc());
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
}

std::optional<qint64> ParseHttpDate(const QString& text) {
    QString normal = text.trimmed();
    // With dashes turned into blanks, 06-Nov-1994 and 06 Nov 1994 match the same formats.
    normal.replace(QLatin1Char('-'), QLatin1Char(' '));
    for (const char* format : {"ddd, dd MMM yyyy hh:mm:ss 'GMT'", "ddd, d MMM yyyy hh:mm:ss 'GMT'",
                               "ddd, dd MMM yy hh:mm:ss 'GMT'", "dddd, dd MMM yy hh:mm:ss 'GMT'"}) {
        QDateTime when = QLocale::c().toDateTime(normal, QLatin1String(format));
        if (when.isValid()) {
            // The quoted GMT sets no zone, so the parsed time counts as local. This keeps the
            // clock reading and declares it UTC; without it the expiry would be off by the local
            // offset.
            when.setTimeZone(QTimeZone::utc());
            // Two-digit years are read as 19xx: 1930 becomes 2030, while 1994 stays.
            if (when.date().year() < 1970) {
                when = when.addYears(100);
            }
            return when.toSecsSinceEpoch();
        }
    }
    return std::nullopt;
}

bool DomainCovers(const QString& domain, const QString& host) {
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

}  // namespace

// This form has no mark for hostOnly, so a host-only cookie reads back with hostOnly false;
// HttpClient::RestoreCookie sets it again when the domain equals the host.
QString ToSetCookieLine(const StoredCookie& cookie) {
    QString line = cookie.name + QLatin1Char('=') + cookie.value;
    line += QStringLiteral("; Path=") + cookie.path;
    line += QStringLiteral("; Domain=") + cookie.domain;
    if (cookie.secure) {
        line += QStringLiteral("; Secure");
    }
    if (cookie.httpOnly) {
        line += QStringLiteral("; HttpOnly");
    }
    if (cookie.expires > 0) {
        line += QStringLiteral("; Expires=") + HttpDate(cookie.expires);
    }
    return line;
}

std::optional<StoredCookie> ParseSetCookieLine(const QString& line, const QString& originHost,
                                               const QDateTime& now) {
    const QStringList parts = line.split(QLatin1Char(';'));
    const QString pair = parts.front().trimmed();
    const qsizetype equals = pair.indexOf(QLatin1Char('='));
    // Refuses a missing equals sign (-1) and an empty name (0). Only the first sign splits the
    // pair, so a=b=c gives the value b=c.
    if (equals <= 0) {
        return std::nullopt;
    }
    StoredCookie cookie;
    cookie.name = pair.left(equals).trimmed();
    cookie.value = pair.mid(equals + 1).trimmed();
    cookie.domain = originHost.toLower();
    if (cookie.name.isEmpty() || !IsCleanToken(cookie.name) || !IsCleanToken(cookie.value) ||
        cookie.name.contains(QLatin1Char(' '))) {
        return std::nullopt;
    }
    std::optional<qint64> maxAge;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString attribute = parts.at(i).trimmed();
        const qsizetype eq = attribute.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? attribute : attribute.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : attribute.mid(eq + 1).trimmed();
        if (key == QLatin1String("domain") && !value.isEmpty()) {
            QString domain = value.toLower();
            if (domain.startsWith(QLatin1Char('.'))) {
                domain.remove(0, 1);
            }
            if (domain.isEmpty() || !IsCleanToken(domain) || !DomainCovers(domain, cookie.domain)) {
                return std::nullopt;
            }
            cookie.domain = domain;
            cookie.hostOnly = false;
        } else if (key == QLatin1String("path") && value.startsWith(QLatin1Char('/'))) {
            if (!IsCleanToken(value)) {
                return std::nullopt;
            }
            cookie.path = value;
        } else if (key == QLatin1String("secure")) {
            cookie.secure = true;
        } else if (key == QLatin1String("httponly")) {
            cookie.httpOnly = true;
        } else if (key == QLatin1String("max-age")) {
            // Held apart until the loop ends, so that the order of Max-Age and Expires does not
            // matter. A number that does not parse leaves Expires in force.
            bool ok = false;
            const qint64 seconds = value.toLongLong(&ok);
            if (ok) {
                maxAge = seconds;
            }
        } else if (key == QLatin1String("expires")) {
            if (auto when = ParseHttpDate(value)) {
                cookie.expires = *when;
            }
        }
    }
    if (maxAge) {
        // Max-Age wins over Expires, as RFC 6265 says.
        const qint64 nowSeconds = now.toSecsSinceEpoch();
        if (*maxAge <= 0) {
            // Not 0, which would make it a session cookie; 1 lies in the past, so the check below
            // drops the cookie.
            cookie.expires = 1;
        } else {
            // Compared before adding, so that a huge Max-Age cannot overflow.
            cookie.expires =
                *maxAge >= kLatestExpiry - nowSeconds ? kLatestExpiry : nowSeconds + *maxAge;
        }
    }
    // An expiry equal to the present second already counts as passed.
    if (cookie.expires > 0 && cookie.expires <= now.toSecsSinceEpoch()) {
        return std::nullopt;
    }
    return cookie;
}

// A host-only cookie of example.com starts with example.com and FALSE, one that covers subdomains
// with .example.com and TRUE. The HttpOnly prefix goes before the dot, and ParseStoreLine strips
// them in that order.
QString ToStoreLine(const StoredCookie& cookie) {
    QString domain = cookie.hostOnly ? cookie.domain : QLatin1Char('.') + cookie.domain;
    if (cookie.httpOnly) {
        domain.prepend(kHttpOnlyPrefix);
    }
    const QLatin1String yes("TRUE");
    const QLatin1String no("FALSE");
    return QStringList{domain,
                       cookie.hostOnly ? no : yes,
                       cookie.path,
                       cookie.secure ? yes : no,
                       QString::number(cookie.expires),
                       cookie.name,
                       cookie.value}
        .join(QLatin1Char('\t'));
}

std::optional<StoredCookie> ParseStoreLine(const QString& line) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    // An empty value still counts, since split keeps empty fields.
    if (fields.size() != 7) {
        return std::nullopt;
    }
    StoredCookie cookie;
    QString domain = fields.at(0);
    if (domain.startsWith(kHttpOnlyPrefix)) {
        cookie.httpOnly = true;
        domain.remove(0, kHttpOnlyPrefix.size());
    }
    if (domain.startsWith(QLatin1Char('.'))) {
        domain.remove(0, 1);
    }
    cookie.domain = domain;
    // The flag field decides this, not the leading dot, which is just removed.
    cookie.hostOnly = fields.at(1) != QLatin1String("TRUE");
    cookie.path = fields.at(2);
    cookie.secure = fields.at(3) == QLatin1String("TRUE");
    // Text that is not a number gives 0, hence a session cookie.
    cookie.expires = std::min(fields.at(4).toLongLong(), kLatestExpiry);
    cookie.name = fields.at(5);
    cookie.value = fields.at(6);
    if (cookie.domain.isEmpty() || cookie.name.isEmpty()) {
        return std::nullopt;
    }
    return cookie;
}

// For example.com:8080 this gives example.com, and for [::1]:8080 it gives [::1] with its
// brackets. An IPv6 address must come in brackets, or its last colon is taken for the port's.
QString HostWithoutPort(const QString& host) {
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        return close < 0 ? host : host.left(close + 1);
    }
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? host : host.left(colon);
}

}  // namespace orgvizor
