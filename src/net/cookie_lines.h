#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace orgvizor {

// A cookie as the store keeps it.
struct StoredCookie {
    QString name;
    QString value;
    QString domain;        // without a leading dot
    bool hostOnly = true;  // sent to exactly `domain`, not to its subdomains
    QString path = QStringLiteral("/");
    bool secure = false;
    bool httpOnly = false;
    qint64 expires = 0;  // seconds since 1970 (UTC); 0 for a session cookie
};

// The Set-Cookie form of a cookie: name=value, then "; Path=", "; Domain=", "; Secure",
// "; HttpOnly" and "; Expires=" as they apply. The domain is always written, so that a line read
// back can never be taken for a cookie of another host.
QString ToSetCookieLine(const StoredCookie& cookie);

// A Set-Cookie text received from the root of `originHost` (no port). Nothing when it does not
// parse as a cookie, has expired, or names a Domain that does not cover the origin host.
std::optional<StoredCookie> ParseSetCookieLine(const QString& line, const QString& originHost,
                                               const QDateTime& now);

// The store's own line format (tab-separated, as libcurl reads and writes cookies).
QString ToStoreLine(const StoredCookie& cookie);
std::optional<StoredCookie> ParseStoreLine(const QString& line);

// The host name without a port.
QString HostWithoutPort(const QString& host);

}  // namespace orgvizor
