#pragma once

// The bounds of a client's cookie store. A peer may set cookies under new names with every
// answer; unbounded, the store and cookies.txt grow without end, and once the Cookie header
// outgrows libcurl's limits (8190 bytes, 150 cookies) libcurl leaves out what does not fit,
// the session cookie among them. Kept within these bounds, every cookie the store holds fits
// into one request's header, and the oldest cookies go first, the session's last of all.

#include <QList>
#include <QString>

#include "net/cookie_lines.h"

namespace orgvizor {

// Below libcurl's 150 cookies and 8190 bytes of one Cookie header, with room to spare.
inline constexpr int kMaxStoredCookies = 100;
inline constexpr qsizetype kMaxStoredCookieBytes = 7168;

struct CookieBounds {
    int maxCookies = kMaxStoredCookies;
    // The "name=value; " of every cookie together, in bytes (UTF-8).
    qsizetype maxBytes = kMaxStoredCookieBytes;
    // Cookies of this name are dropped only when the others alone cannot bring the store within
    // its bounds (empty: none is spared).
    QString sessionName;
};

// A store's cookies, oldest first: in the order in which they were first seen with their
// present value.
class CookieAges {
  public:
    // Takes the store's cookies as they are now. A cookie already known (same domain, path and
    // name) with the same value keeps its place; a new one, or one with a new value, becomes the
    // youngest (in the order of `current`). Cookies no longer in the store are forgotten.
    void Update(const QList<StoredCookie>& current);

    // Drops the oldest cookies until the bounds hold: those of other names first, then the
    // session's, always keeping its youngest. Returns whether any cookie was dropped.
    bool Trim(const CookieBounds& bounds);

    // The cookies, oldest first.
    const QList<StoredCookie>& Cookies() const { return cookies_; }

  private:
    QList<StoredCookie> cookies_;
};

}  // namespace orgvizor
