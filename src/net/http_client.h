#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "common/error.h"

namespace orgvizor {

// An answer with an error status: the text is the status line, e.g.
// "HTTP/1.1 500 Internal Server Error".
class HttpStatusError : public Error {
  public:
    HttpStatusError(long status, const QString& statusLine) : Error(statusLine), status_(status) {}
    long status() const { return status_; }

  private:
    long status_;
};

// What ended a transfer that brought no answer, as far as the client tells failures apart.
enum class TransportFailure {
    BadAddress,        // an address that does not parse
    RefusedScheme,     // a scheme other than http and https, or a redirect to one the client
                       // does not follow (https to http under redirectsToHttpsOnly)
    HostNotFound,      // a host name that does not resolve
    ConnectFailed,     // no connection to the host
    TlsRefused,        // no TLS session: the handshake failed or the certificate is not trusted
    TimedOut,          // the connect, read or total time limit passed
    TooManyRedirects,  // more redirects than the client follows
    ProxyRefused,      // the proxy is not reached, or refuses the request (a wrong password)
    BodyTooLarge,      // HttpBodyTooLarge
    Aborted,           // HttpAborted
    Other,
};

// A transfer that ended without an answer. The text is the transport's own message (or the
// client's, for a stop or an over-long body): it reaches the log as it stands, so a caller that
// needs to know what happened asks kind().
class HttpTransportError : public Error {
  public:
    HttpTransportError(TransportFailure kind, const QString& text) : Error(text), kind_(kind) {}
    TransportFailure kind() const { return kind_; }

  private:
    TransportFailure kind_;
};

// A transfer ended by the client's abort check (a stop requested while it was under way).
class HttpAborted : public HttpTransportError {
  public:
    explicit HttpAborted(const QString& text)
        : HttpTransportError(TransportFailure::Aborted, text) {}
};

// A body longer than the client's limit: the transfer was cut off there.
class HttpBodyTooLarge : public HttpTransportError {
  public:
    explicit HttpBodyTooLarge(const QString& text)
        : HttpTransportError(TransportFailure::BodyTooLarge, text) {}
};

// The Accept header line that every request of the client carries.
inline constexpr char kAcceptHeaderLine[] =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

struct HttpAnswer {
    long status = 0;
    QString body;      // decoded by the charset that the answer declares (UTF-8 if none)
    QString finalUrl;  // the address reached after redirects
};

// An answer as received: the body's bytes and the charset its Content-Type names (empty when
// none).
struct HttpRawAnswer {
    long status = 0;
    QByteArray body;
    QByteArray charset;
    QString finalUrl;
};

struct HttpClientSettings {
    QString userAgent = QStringLiteral(
        "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:109.0) Gecko/20100101 Firefox/115.0");
    int connectTimeoutMs = 15000;
    int readTimeoutMs = 30000;  // no data for this long fails the request
    QString caFile;             // empty: the system's trusted roots
    qint64 maxBodyBytes = 0;    // above 0: a longer body fails the request (HttpBodyTooLarge)
    int totalTimeoutMs = 0;     // above 0: a request taking longer in all fails
    // Redirects may lead to https addresses only, never from https down to plain http (which
    // would send a sign-in body or session cookies in clear); such a redirect fails the request.
    bool redirectsToHttpsOnly = false;
    // The name of the cookie that holds the signed-in session, if any: when the cookie store
    // outgrows its bounds (net/cookie_bounds.h), the other cookies are dropped before it.
    QString sessionCookie = {};
    // The settings key Proxy's value (net/proxy_choice.h): empty, no proxy at all (the
    // environment's variables ignored); "system", the system's; else the proxy's address.
    QString proxy = {};
};

// An HTTP client (the directory service's, or the site crawl's own): one connection at a time,
// redirects followed (http and https only), TLS 1.2 or later with the peer verified, and a
// cookie store that lives as long as the client. Not for concurrent use, except Wake.
class HttpClient {
  public:
    explicit HttpClient(const HttpClientSettings& settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void Configure(const HttpClientSettings& settings);

    // Throw HttpStatusError for a status of 400 or above, and an HttpTransportError of the
    // failure's kind when no answer came (HttpBodyTooLarge for a body beyond the limit of the
    // settings, HttpAborted for a transfer the abort check ended).
    HttpAnswer Get(const QString& url);
    HttpAnswer Post(const QString& url, const QByteArray& body, const QList<QByteArray>& headers);
    // As Post, with the body left as received.
    HttpRawAnswer PostRaw(const QString& url, const QByteArray& body,
                          const QList<QByteArray>& headers);

    // The status of the last answer received (0 when none).
    long LastStatus() const;

    // Makes the next request open a fresh connection.
    void CloseConnection();

    // A check made before a request leaves and while it is under way (at least once a second,
    // and at once after Wake): when it returns true, the transfer ends with HttpAborted, and
    // a request not yet sent is never sent. An empty function removes the check.
    void SetAbortCheck(std::function<bool()> check);

    // Makes the transfer under way (or the next one, if none is) ask its abort check at once.
    // Safe from any thread, as long as the client lives.
    void Wake();

    // Offers a Set-Cookie text as received from the root of `host` (which may carry a port).
    // Returns false, storing nothing, when it is not acceptable.
    bool RestoreCookie(const QString& setCookieLine, const QString& host);
    // Every cookie of the store in Set-Cookie form, oldest first. The store keeps within the
    // bounds of net/cookie_bounds.h, dropping its oldest cookies before each request.
    QStringList CookieLines() const;
    // Drops every cookie of the store.
    void ClearCookies();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The version of the libcurl the program runs with, as the library gives it ("7.88.1").
QString LibcurlVersion();

}  // namespace orgvizor
