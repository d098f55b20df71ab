/*
 * Keeps cookies ordered by how long they have held their value, oldest first, and drops from the
 * old end when their count or header size exceeds the bounds. Update rebuilds that order from a
 * fresh list; Trim relies on it to choose what goes.
 */
#include "net/cookie_bounds.h"

#include <QHash>
#include <QSet>
#include <utility>

namespace orgvizor {
namespace {

QString KeyOf(const StoredCookie& cookie) {
    return cookie.domain + QLatin1Char('\t') + cookie.path + QLatin1Char('\t') + cookie.name;
}

qsizetype HeaderBytes(const StoredCookie& cookie) {
    // The last cookie's "; " is counted too, so a sum runs two bytes high: a=1 counts 5.
    return cookie.name.toUtf8().size() + cookie.value.toUtf8().size() + 3;  // "=" and "; "
}

}  // namespace

void CookieAges::Update(const QList<StoredCookie>& current) {
    QHash<QString, const StoredCookie*> now;
    for (const StoredCookie& cookie : current) {
        now.insert(KeyOf(cookie), &cookie);
    }
    QList<StoredCookie> ordered;
    QSet<QString> kept;
    for (const StoredCookie& known : std::as_const(cookies_)) {
        const QString key = KeyOf(known);
        const StoredCookie* same = now.value(key);
        if (same != nullptr && same->value == known.value) {
            // The current copy is stored, so other attributes refresh while the place stays. A
            // changed value counts as new: a=1, b=2 updated with a=9, b=2 becomes b, a.
            ordered.append(*same);
            kept.insert(key);
        }
    }
    for (const StoredCookie& cookie : current) {
        if (!kept.contains(KeyOf(cookie))) {
            ordered.append(cookie);
        }
    }
    cookies_ = std::move(ordered);
}

bool CookieAges::Trim(const CookieBounds& bounds) {
    qsizetype count = cookies_.size();
    qsizetype bytes = 0;
    qsizetype sessionCookies = 0;
    for (const StoredCookie& cookie : std::as_const(cookies_)) {
        bytes += HeaderBytes(cookie);
        sessionCookies += cookie.name == bounds.sessionName ? 1 : 0;
    }
    auto over = [&] { return count > bounds.maxCookies || bytes > bounds.maxBytes; };
    if (!over()) {
        return false;
    }
    QList<bool> dropped(cookies_.size(), false);
    // First the other cookies, oldest first; then the session's, but never its youngest.
    for (const bool sessionPass : {false, true}) {
        for (qsizetype i = 0; i < cookies_.size() && over(); ++i) {
            const StoredCookie& cookie = cookies_.at(i);
            const bool session = cookie.name == bounds.sessionName;
            // sessionCookies counts those still kept, so the last one survives even if the bounds
            // stay exceeded.
            if (session != sessionPass || (session && sessionCookies == 1)) {
                continue;
            }
            dropped[i] = true;
            --count;
            bytes -= HeaderBytes(cookie);
            sessionCookies -= session ? 1 : 0;
        }
    }
    QList<StoredCookie> kept;
    kept.reserve(count);
    for (qsizetype i = 0; i < cookies_.size(); ++i) {
        if (!dropped.at(i)) {
            kept.append(std::move(cookies_[i]));
        }
    }
    cookies_ = std::move(kept);
    // True means the bounds were exceeded, even when a lone session cookie left nothing to drop.
    return true;
}

}  // namespace orgvizor
