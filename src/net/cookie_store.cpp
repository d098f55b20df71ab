/*
 * Keeps libcurl's shared cookies within the bounds and remembers their age. Transfers put cookies
 * into the share; KeepBounded reads them back through the editing handle, lets CookieAges order
 * and trim them, and refills the share if any were dropped. Attach has to come before anything
 * that uses that handle.
 */
#include "net/cookie_store.h"

#include <ctime>
#include <utility>

#include "common/error.h"

namespace orgvizor {

// The transfer handle given to Attach must be cleaned up earlier, as HttpClient's destructor does,
// because libcurl will not free a share still in use.
CookieStore::~CookieStore() {
    // The share goes last: no handle may still use it.
    curl_easy_cleanup(editor_);
    if (share_ != nullptr) {
        curl_share_cleanup(share_);
    }
}

// The share gets no lock callbacks, so the two handles must not be used from different threads at
// once.
void CookieStore::Attach(CURL* transfer) {
    share_ = curl_share_init();
    editor_ = curl_easy_init();
    if (share_ == nullptr || editor_ == nullptr ||
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK) {
        throw Error(QStringLiteral("Не удалось запустить HTTP-клиент"));
    }
    curl_easy_setopt(editor_, CURLOPT_SHARE, share_);
    curl_easy_setopt(transfer, CURLOPT_SHARE, share_);
}

bool CookieStore::Add(const StoredCookie& cookie) {
    mayHaveChanged_ = true;
    const QByteArray line = ToStoreLine(cookie).toUtf8();
    return curl_easy_setopt(editor_, CURLOPT_COOKIELIST, line.constData()) == CURLE_OK;
}

QList<StoredCookie> CookieStore::ReadAll() const {
    curl_slist* list = nullptr;
    QList<StoredCookie> cookies;
    if (curl_easy_getinfo(editor_, CURLINFO_COOKIELIST, &list) != CURLE_OK) {
        return cookies;
    }
    for (curl_slist* item = list; item != nullptr; item = item->next) {
        if (auto cookie = ParseStoreLine(QString::fromUtf8(item->data))) {
            cookies.append(std::move(*cookie));
        }
    }
    curl_slist_free_all(list);
    return cookies;
}

void CookieStore::Clear() {
    curl_easy_setopt(editor_, CURLOPT_COOKIELIST, "ALL");
    // Empties Cookies() at once, without waiting for the next KeepBounded.
    ages_.Update({});
    mayHaveChanged_ = true;
}

// libcurl drops a cookie once its expiry has passed; until then the store changes only through
// this class and the answers that set cookies.
bool CookieStore::MayHaveChanged() const {
    return mayHaveChanged_ || (firstExpiry_ != 0 && firstExpiry_ <= std::time(nullptr));
}

void CookieStore::KeepBounded(const QString& sessionCookie) {
    if (!MayHaveChanged()) {
        return;
    }
    ages_.Update(ReadAll());
    if (ages_.Trim({kMaxStoredCookies, kMaxStoredCookieBytes, sessionCookie})) {
        curl_easy_setopt(editor_, CURLOPT_COOKIELIST, "ALL");
        for (const StoredCookie& cookie : ages_.Cookies()) {
            Add(cookie);
        }
    }
    // Must follow the refill, because Add sets the flag again and the next call would read the
    // store for nothing.
    mayHaveChanged_ = false;
    firstExpiry_ = 0;
    for (const StoredCookie& cookie : ages_.Cookies()) {
        // Session cookies are passed over: expiries 0, 500 and 300 give 300.
        if (cookie.expires != 0 && (firstExpiry_ == 0 || cookie.expires < firstExpiry_)) {
            firstExpiry_ = cookie.expires;
        }
    }
}

}  // namespace orgvizor
