#include "net/http_client.h"

#include <exception>
#include <utility>

#include <curl/curl.h>

#include <QDateTime>
#include <QUrl>
#include <mutex>

#include "common/text_codec.h"
#include "common/text_file.h"
#include "net/cookie_lines.h"
#include "net/cookie_store.h"
#include "net/proxy_choice.h"
#include "net/transport_failure_text.h"

namespace orgvizor {
namespace {

constexpr long kMaxRedirects = 20;
// The longest a transfer waits for its sockets before it asks its abort check again; Wake ends
// the wait at once.
constexpr int kPollMs = 1000;
// Idle connections kept for reuse, as curl_easy_perform keeps them.
constexpr long kMaxConnects = 5;
// The room of the body buffer kept from one transfer to the next.
constexpr qsizetype kKeptBodyRoom = qsizetype(64) << 10;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void Add(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
};

QByteArray CharsetOf(const char* contentType) {
    if (contentType == nullptr) {
        return {};
    }
    const QByteArray type(contentType);
    const qsizetype at = type.toLower().indexOf("charset=");
    if (at < 0) {
        return {};
    }
    QByteArray charset = type.mid(at + 8);
    const qsizetype end = charset.indexOf(';');
    if (end >= 0) {
        charset.truncate(end);
    }
    return charset.trimmed().replace("\"", "");
}

TransportFailure FailureOf(CURLcode code) {
    switch (code) {
        case CURLE_URL_MALFORMAT:
            return TransportFailure::BadAddress;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return TransportFailure::RefusedScheme;
        case CURLE_COULDNT_RESOLVE_HOST:
            return TransportFailure::HostNotFound;
        case CURLE_COULDNT_CONNECT:
            return TransportFailure::ConnectFailed;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return TransportFailure::TlsRefused;
        case CURLE_OPERATION_TIMEDOUT:
            return TransportFailure::TimedOut;
        case CURLE_TOO_MANY_REDIRECTS:
            return TransportFailure::TooManyRedirects;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_PROXY:
            return TransportFailure::ProxyRefused;
        default:
            return TransportFailure::Other;
    }
}

// What a failure through `proxy` (its address masked) says when the proxy caused it: not
// reached, or its answer to the tunnel's CONNECT (`connectStatus`, 0 when none came) or to a
// plain request (`status`). Empty when the proxy did not cause it.
QString ProxyFailureText(const QString& proxy, CURLcode code, long connectStatus, long status) {
    const QString shown = MaskedProxy(proxy);
    const long answer = connectStatus >= 400 ? connectStatus : (status == 407 ? status : 0);
    if (answer == 407 || answer == 401) {
        return QStringLiteral(
                   "Прокси %1 отказал в доступе (ответ %2): проверьте имя и пароль "
                   "в поле «Прокси»")
            .arg(shown)
            .arg(answer);
    }
    if (answer != 0) {
        return QStringLiteral(
                   "Прокси %1 не пропустил запрос (ответ %2): спросите администратора "
                   "сети, открыт ли через прокси доступ к этому сайту")
            .arg(shown)
            .arg(answer);
    }
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_PROXY ||
        code == CURLE_PROXY) {
        return QStringLiteral("Прокси %1 недоступен: проверьте его адрес и порт в поле «Прокси»")
            .arg(shown);
    }
    return {};
}

// The transport's own text with the proxy's password, if libcurl wrote it, masked.
QString WithoutPassword(QString detail, const QString& proxy) {
    const QString password = ProxyPassword(proxy);
    if (!password.isEmpty()) {
        detail.replace(password, QStringLiteral("***"));
    }
    return detail;
}

}  // namespace

struct HttpClient::Impl {
    CURL* curl = nullptr;
    // The transfer runs on a multi handle of its own, the one thing another thread may touch
    // (curl_multi_wakeup), so that a wake ends the wait for the sockets at once.
    CURLM* multi = nullptr;
    HttpClientSettings settings;
    ProxyRoute proxyRoute;
    bool freshConnection = false;
    long lastStatus = 0;
    // Filled by the callbacks during one transfer.
    QByteArray body;
    QByteArray statusLine;
    bool bodyTooLarge = false;
    // An exception may not cross libcurl's C code: a callback keeps it here and ends the
    // transfer, and it is thrown again once libcurl has returned.
    std::exception_ptr callbackError;
    std::function<bool()> abortCheck;
    bool aborted = false;
    CookieStore cookies;
    bool begun = false;  // the transfer was started (not aborted before it began)

    // Asks the abort check; an exception it throws ends the transfer too.
    bool AbortRequested() {
        try {
            aborted = abortCheck && abortCheck();
        } catch (...) {
            callbackError = std::current_exception();
            return true;
        }
        return aborted;
    }

    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Impl*>(self)->AbortRequested() ? 1 : 0;
    }

    // curl_easy_perform's loop, with the abort check asked before anything is sent and after
    // every wait for the sockets.
    CURLcode Transfer() {
        if (AbortRequested()) {
            return CURLE_ABORTED_BY_CALLBACK;
        }
        const CURLMcode added = curl_multi_add_handle(multi, curl);
        if (added != CURLM_OK) {
            throw HttpTransportError(TransportFailure::Other,
                                     QString::fromUtf8(curl_multi_strerror(added)));
        }
        begun = true;
        CURLcode result = CURLE_ABORTED_BY_CALLBACK;
        for (;;) {
            int running = 0;
            const CURLMcode performed = curl_multi_perform(multi, &running);
            if (performed != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            if (running == 0) {
                result = FinishedResult();
                break;
            }
            if (curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK ||
                AbortRequested()) {
                break;
            }
        }
        curl_multi_remove_handle(multi, curl);
        return result;
    }

    CURLcode FinishedResult() {
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                return message->data.result;
            }
        }
        return CURLE_FAILED_INIT;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        Impl& impl = *static_cast<Impl*>(self);
        try {
            const auto bytes = static_cast<qsizetype>(size * count);
            const qint64 limit = impl.settings.maxBodyBytes;
            if (limit > 0 && impl.body.size() + bytes > limit) {
                impl.bodyTooLarge = true;
                return 0;  // ends the transfer with a write error
            }
            impl.body.append(data, bytes);
            return size * count;
        } catch (...) {
            impl.callbackError = std::current_exception();
            return 0;
        }
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        Impl& impl = *static_cast<Impl*>(self);
        try {
            const QByteArray line(data, static_cast<qsizetype>(size * count));
            if (line.size() >= 11 && qstrnicmp(line.constData(), "set-cookie:", 11) == 0) {
                impl.cookies.NoteCookiesReceived();
            } else if (line.startsWith("HTTP/")) {
                // One per answer received; the last one belongs to the final answer.
                impl.statusLine = line.trimmed();
            }
            return size * count;
        } catch (...) {
            impl.callbackError = std::current_exception();
            return 0;
        }
    }

    void ApplyFixedOptions() {
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
        // HTTP/1.1 as the service and the sites have always been asked (and as the status
        // lines in failure messages read).
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // Schannel (Windows) checks whether the certificate was revoked: a revoked one is still
        // refused, but revocation servers an office firewall blocks are no error
        // (CRYPT_E_REVOCATION_OFFLINE), as browsers have it. OpenSSL makes no such check.
        curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS,
                         static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // the in-memory cookie engine
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    void ApplySettings() {
        const QByteArray agent = settings.userAgent.toUtf8();
        curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());  // libcurl copies it
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(settings.connectTimeoutMs));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                         static_cast<long>((settings.readTimeoutMs + 999) / 1000));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeoutMs));
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                         settings.redirectsToHttpsOnly ? "https" : "http,https");
        const QByteArray ca = LibraryFileName(settings.caFile);
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.isEmpty() ? nullptr : ca.constData());
        proxyRoute = ProxyRouteOf(settings.proxy);
        // Set even when empty: an empty list proxies every host, loopback included, whatever
        // the environment's no_proxy says.
        const QByteArray noProxy = proxyRoute.noProxy.toUtf8();
        curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxy.constData());
    }

    // Keeps the room of an answer of a few kilobytes (every service answer) for the next one,
    // and gives a larger one's back.
    void EmptyBody() {
        if (body.capacity() > kKeptBodyRoom) {
            body = QByteArray();
        } else {
            body.resize(0);
        }
    }

    HttpRawAnswer Perform(const QString& url, HeaderList& headers) {
        cookies.KeepBounded(settings.sessionCookie);
        EmptyBody();
        statusLine.clear();
        bodyTooLarge = false;
        callbackError = nullptr;
        aborted = false;
        begun = false;
        lastStatus = 0;
        // libcurl refuses an address with a blank in it; a browser sends the blank as %20.
        const QByteArray address = url.toUtf8().replace(' ', "%20");
        curl_easy_setopt(curl, CURLOPT_URL, address.constData());
        // An empty proxy: none, the environment's variables ignored.
        const QString& proxy = proxyRoute.For(url);
        const QByteArray proxyAddress = proxy.toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyAddress.constData());
        headers.Add(kAcceptHeaderLine);
        headers.Add("Expect:");  // never wait for a 100-continue
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);
        freshConnection = false;

        char errorText[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        const CURLcode code = Transfer();
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        if (begun) {
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &lastStatus);
        }
        if (callbackError) {
            body = QByteArray();  // gives the memory back at once
            std::rethrow_exception(std::exchange(callbackError, nullptr));
        }
        if (aborted) {
            body.clear();
            throw HttpAborted(QStringLiteral("Запрос прерван остановкой"));
        }
        if (bodyTooLarge) {
            body.clear();
            throw HttpBodyTooLarge(QStringLiteral("Ответ длиннее %1 байт, чтение прервано")
                                       .arg(settings.maxBodyBytes));
        }
        long connectStatus = 0;
        if (begun) {
            curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
        }
        const QString proxyFailure = proxy.isEmpty() || (code == CURLE_OK && lastStatus != 407)
                                         ? QString()
                                         : ProxyFailureText(proxy, code, connectStatus, lastStatus);
        if (code != CURLE_OK || !proxyFailure.isEmpty()) {
            const QString detail = WithoutPassword(
                errorText[0] != 0 ? QString::fromUtf8(errorText)
                                  : (code != CURLE_OK ? QString::fromUtf8(curl_easy_strerror(code))
                                                      : QString::fromLatin1(statusLine)),
                proxy);
            if (!proxyFailure.isEmpty()) {
                throw HttpTransportError(
                    TransportFailure::ProxyRefused,
                    proxyFailure + QStringLiteral(" (") + detail + QLatin1Char(')'));
            }
            TransportFacts facts{
                .kind = FailureOf(code), .host = QUrl(url).host(), .detail = detail};
            curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &facts.osError);
            curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &facts.certificateCheck);
            throw HttpTransportError(facts.kind, TransportFailureText(facts));
        }
        if (lastStatus >= 400) {
            throw HttpStatusError(lastStatus, QString::fromLatin1(statusLine));
        }
        HttpRawAnswer answer;
        answer.status = lastStatus;
        const char* contentType = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
        answer.charset = CharsetOf(contentType);
        answer.body = QByteArray(body.constData(), body.size());  // the buffer keeps its room
        const char* finalUrl = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &finalUrl);
        answer.finalUrl = QString::fromUtf8(finalUrl != nullptr ? finalUrl : "");
        EmptyBody();
        return answer;
    }
};

HttpClient::HttpClient(const HttpClientSettings& settings) : impl_(std::make_unique<Impl>()) {
    InitCurlOnce();
    impl_->curl = curl_easy_init();
    impl_->multi = curl_multi_init();
    if (impl_->curl == nullptr || impl_->multi == nullptr) {
        curl_easy_cleanup(impl_->curl);
        curl_multi_cleanup(impl_->multi);
        throw Error(QStringLiteral("Не удалось запустить HTTP-клиент"));
    }
    impl_->cookies.Attach(impl_->curl);
    curl_multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, kMaxConnects);
    impl_->ApplyFixedOptions();
    Configure(settings);
}

HttpClient::~HttpClient() {
    curl_easy_cleanup(impl_->curl);
    curl_multi_cleanup(impl_->multi);
}

void HttpClient::SetAbortCheck(std::function<bool()> check) {
    impl_->abortCheck = std::move(check);
}

void HttpClient::Wake() {
    curl_multi_wakeup(impl_->multi);
}

void HttpClient::Configure(const HttpClientSettings& settings) {
    impl_->settings = settings;
    impl_->ApplySettings();
}

namespace {

HttpAnswer Decoded(HttpRawAnswer raw) {
    HttpAnswer answer;
    answer.status = raw.status;
    answer.body = DecodeCharset(raw.body, raw.charset);
    answer.finalUrl = std::move(raw.finalUrl);
    return answer;
}

}  // namespace

HttpAnswer HttpClient::Get(const QString& url) {
    HeaderList headers;
    curl_easy_setopt(impl_->curl, CURLOPT_HTTPGET, 1L);
    return Decoded(impl_->Perform(url, headers));
}

HttpRawAnswer HttpClient::PostRaw(const QString& url, const QByteArray& body,
                                  const QList<QByteArray>& headerLines) {
    HeaderList headers;
    for (const QByteArray& line : headerLines) {
        headers.Add(line);
    }
    curl_easy_setopt(impl_->curl, CURLOPT_POST, 1L);
    curl_easy_setopt(impl_->curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(impl_->curl, CURLOPT_COPYPOSTFIELDS, body.constData());
    return impl_->Perform(url, headers);
}

HttpAnswer HttpClient::Post(const QString& url, const QByteArray& body,
                            const QList<QByteArray>& headerLines) {
    return Decoded(PostRaw(url, body, headerLines));
}

long HttpClient::LastStatus() const {
    return impl_->lastStatus;
}

void HttpClient::CloseConnection() {
    impl_->freshConnection = true;
}

bool HttpClient::RestoreCookie(const QString& setCookieLine, const QString& host) {
    const QString origin = HostWithoutPort(host).toLower();
    auto cookie = ParseSetCookieLine(setCookieLine, origin, QDateTime::currentDateTimeUtc());
    if (!cookie) {
        return false;
    }
    // The saved lines name every cookie's domain, so a cookie the host set for itself alone
    // reads back as one for its domain. Sent to that host the two are the same, but the store
    // keeps them apart: the value the host sets next would stand beside the saved one instead
    // of replacing it, and run after run the Cookie header would outgrow libcurl's limit and
    // lose the session cookie.
    if (cookie->domain == origin) {
        cookie->hostOnly = true;
    }
    return impl_->cookies.Add(*cookie);
}

void HttpClient::ClearCookies() {
    impl_->cookies.Clear();
}

QStringList HttpClient::CookieLines() const {
    impl_->cookies.KeepBounded(impl_->settings.sessionCookie);
    QStringList lines;
    for (const StoredCookie& cookie : impl_->cookies.Cookies()) {
        lines.append(ToSetCookieLine(cookie));
    }
    return lines;
}

QString LibcurlVersion() {
    return QString::fromLatin1(curl_version_info(CURLVERSION_NOW)->version);
}

}  // namespace orgvizor
