/*
 * Checks the text forms of a cookie: the Set-Cookie line and the tab-separated store line. Parsing
 * a Set-Cookie line takes the host and the current time, and gives nothing if the domain does not
 * cover the host or the cookie has expired. The tests send cookies through both forms and back,
 * expecting the same fields and an expiry never later than the end of the year 9999.
 */
#include "net/cookie_lines.h"

#include <gtest/gtest.h>

namespace orgvizor {
namespace {

// A fixed time keeps the expiry checks independent of the clock; it lies before the 1900000000
// used as a future expiry below.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1800000000);

TEST(CookieLines, RestoredOnlyWhenTheDomainCoversTheHost) {
    const QString host = "online.sbis.ru";
    const auto hostOnly = ParseSetCookieLine("sid=abc; Path=/; HttpOnly", host, kNow);
    ASSERT_TRUE(hostOnly.has_value());
    EXPECT_EQ(hostOnly->domain, host);
    EXPECT_TRUE(hostOnly->hostOnly);
    EXPECT_TRUE(hostOnly->httpOnly);

    const auto parent = ParseSetCookieLine("a=1; Domain=.sbis.ru; Secure", host, kNow);
    ASSERT_TRUE(parent.has_value());
    EXPECT_EQ(parent->domain, "sbis.ru");
    EXPECT_FALSE(parent->hostOnly);

    // bis.ru is a textual ending of the host but does not start at a dot, so a plain suffix
    // comparison would wrongly accept it. The last two lines are well formed but already expired.
    for (const char* rejected :
         {"a=1; Domain=example.com", "a=1; Domain=bis.ru", "a=1; Domain=fake-online.sbis.ru",
          "no cookie here", "=value", "", "a\tb=1", "a=1; Max-Age=0",
          "a=1; Expires=Thu, 01 Jan 1970 00:00:10 GMT"}) {
        EXPECT_FALSE(ParseSetCookieLine(QString::fromUtf8(rejected), host, kNow).has_value())
            << rejected;
    }
}

TEST(CookieLines, RoundTripThroughTheStoreAndTheFileForm) {
    StoredCookie cookie;
    cookie.name = "sid";
    cookie.value = "x=y";
    cookie.domain = "online.sbis.ru";
    cookie.path = "/";
    cookie.secure = true;
    cookie.httpOnly = true;
    cookie.expires = 1900000000;
    const QString line = ToSetCookieLine(cookie);
    // Only the first equals sign separates name from value, so the value x=y survives the trip.
    EXPECT_EQ(line,
              "sid=x=y; Path=/; Domain=online.sbis.ru; Secure; HttpOnly; "
              "Expires=Sun, 17 Mar 2030 17:46:40 GMT");
    const auto back = ParseSetCookieLine(line, "online.sbis.ru", kNow);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->value, "x=y");
    EXPECT_EQ(back->expires, cookie.expires);
    EXPECT_TRUE(back->secure);

    const auto stored = ParseStoreLine(ToStoreLine(*back));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(ToSetCookieLine(*stored), line);
    // A cookie of another host written to the file can never come back as the service's.
    cookie.domain = "shop.example.ru";
    EXPECT_FALSE(ParseSetCookieLine(ToSetCookieLine(cookie), "online.sbis.ru", kNow).has_value());
}

TEST(CookieLines, FarExpiriesAreCutToTheLatestDateTheFileFormHolds) {
    const qint64 latest = 253402300799;  // 9999-12-31 23:59:59 UTC
    const QString host = "online.sbis.ru";
    const struct {
        const char* line;
        qint64 expires;
    } cases[] = {
        {"a=1; Max-Age=9223372036854775807", latest},  // would overflow when added to now
        {"a=1; Max-Age=50265000000000", latest},       // far beyond the year 9999
        {"a=1; Max-Age=86400", kNow.toSecsSinceEpoch() + 86400},
        {"a=1; Expires=Fri, 31 Dec 9999 23:59:59 GMT", latest},
    };
    for (const auto& c : cases) {
        const auto cookie = ParseSetCookieLine(QString::fromUtf8(c.line), host, kNow);
        ASSERT_TRUE(cookie.has_value()) << c.line;
        EXPECT_EQ(cookie->expires, c.expires) << c.line;
        // Written to the file and read back, the cookie keeps its expiry.
        const auto back = ParseSetCookieLine(ToSetCookieLine(*cookie), host, kNow);
        ASSERT_TRUE(back.has_value()) << c.line;
        EXPECT_EQ(back->expires, c.expires) << c.line;
    }
    // The fifth field is the expiry, and the store form must apply the same cap as the Set-Cookie
    // line.
    const auto stored = ParseStoreLine("online.sbis.ru\tFALSE\t/\tFALSE\t99999999999999\ta\t1");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->expires, latest);
}

}  // namespace
}  // namespace orgvizor
