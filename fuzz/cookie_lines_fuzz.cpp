// Restoring cookies.txt: each line is offered to the HTTP client's cookie store as a Set-Cookie
// text from the service's host, and the store's lines are what the next run's file holds. The
// first input byte chooses the host, the rest is the line (UTF-8).

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <array>

#include "fuzz_target.h"
#include "net/cookie_lines.h"
#include "net/http_client.h"

namespace {

using orgvizor::StoredCookie;
using orgvizor::fuzz::Require;

constexpr std::array kHosts{"online.sbis.ru", "localhost:8443", "127.0.0.1", "sbis.ru"};

bool SameCookie(const StoredCookie& a, const StoredCookie& b) {
    return a.name == b.name && a.value == b.value && a.domain == b.domain &&
           a.hostOnly == b.hostOnly && a.path == b.path && a.secure == b.secure &&
           a.httpOnly == b.httpOnly && a.expires == b.expires;
}

// The store's own line format reads back as written.
void CheckStoreLine(const QString& line) {
    const auto cookie = orgvizor::ParseStoreLine(line);
    if (!cookie) {
        return;
    }
    const auto again = orgvizor::ParseStoreLine(orgvizor::ToStoreLine(*cookie));
    Require(again && SameCookie(*cookie, *again), "a store line does not read back", line);
}

// What the store keeps after restoring `line`.
QStringList Restored(const QString& line, const QString& host) {
    orgvizor::HttpClient client;
    client.RestoreCookie(line, host);
    return client.CookieLines();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = orgvizor::fuzz::Select(data, size, kHosts.size());
    const QString line = QString::fromUtf8(input.payload);
    const QString host = QString::fromLatin1(kHosts[input.choice]);
    CheckStoreLine(line);

    const QDateTime now(QDate(2026, 12, 15), QTime(6, 0), QTimeZone::utc());
    (void)orgvizor::ParseSetCookieLine(line, QStringLiteral("online.sbis.ru"), now);

    // A line the store keeps is written to cookies.txt; the next run restores it unchanged.
    const QStringList first = Restored(line, host);
    Require(first.size() <= 1, "one line gave several cookies", line);
    if (first.size() == 1) {
        const QStringList second = Restored(first.front(), host);
        Require(second == first, "a saved cookie does not restore as saved",
                line + QStringLiteral("\n -> ") + first.front() + QStringLiteral("\n -> ") +
                    second.join(QLatin1Char('|')));
    }
    return 0;
}
