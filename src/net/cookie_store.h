#pragma once

// The cookie store of an HTTP client: libcurl's cookie engine, kept within the bounds of
// cookie_bounds.h. The store lives in a libcurl share that the client's transfer handle uses;
// a handle of its own edits it, because libcurl ignores every cookie added through a handle
// whose last answer set fifty of them, even cookies added between transfers.

#include <curl/curl.h>

#include <QList>
#include <QString>

#include "net/cookie_bounds.h"
#include "net/cookie_lines.h"

namespace orgvizor {

class CookieStore {
  public:
    CookieStore() = default;
    ~CookieStore();
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    // Makes the transfer handle keep its cookies here (libcurl's global set-up done first).
    // Throws Error when libcurl cannot make the share or the editing handle.
    void Attach(CURL* transfer);

    // Adds a cookie as a line of libcurl's file format; false when libcurl refuses it.
    bool Add(const StoredCookie& cookie);

    // Drops every cookie.
    void Clear();

    // Notes that an answer set cookies (the transfer handle stores them unseen by this class).
    void NoteCookiesReceived() { mayHaveChanged_ = true; }

    // Notes the age of the cookies that came since the last look and, when the store is beyond
    // its bounds, fills it anew without the oldest ones (the session's last), oldest first.
    // Reading the store back is the costly part of a request's set-up, so it is skipped while
    // no cookie can have come, gone or expired since the last look.
    void KeepBounded(const QString& sessionCookie);

    // The cookies, oldest first, as of the last KeepBounded.
    const QList<StoredCookie>& Cookies() const { return ages_.Cookies(); }

  private:
    QList<StoredCookie> ReadAll() const;
    bool MayHaveChanged() const;

    CURLSH* share_ = nullptr;
    CURL* editor_ = nullptr;
    CookieAges ages_;
    bool mayHaveChanged_ = true;
    qint64 firstExpiry_ = 0;  // the earliest expiry of the cookies last read (0: none expires)
};

}  // namespace orgvizor
