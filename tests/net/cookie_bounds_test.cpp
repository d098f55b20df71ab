/*
 * Checks how cookies are ordered by age and cut down to a count and a size. Each test feeds whole
 * snapshots of a store to Update, which keeps known cookies in their order, moves new or changed
 * ones to the young end and drops those absent. Trim then relies on that order to remove the
 * oldest first, sparing the named session cookie while others remain.
 */
#include "net/cookie_bounds.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace orgvizor {
namespace {

// The domain is fixed, so cookies built here differ only in name, value and path unless a test
// changes the domain itself.
StoredCookie Cookie(const QString& name, const QString& value = QStringLiteral("v"),
                    const QString& path = QStringLiteral("/")) {
    StoredCookie cookie;
    cookie.name = name;
    cookie.value = value;
    cookie.domain = QStringLiteral("example.ru");
    cookie.path = path;
    return cookie;
}

QStringList Names(const QList<StoredCookie>& cookies) {
    QStringList names;
    for (const StoredCookie& cookie : cookies) {
        names.append(cookie.name);
    }
    return names;
}

QStringList Values(const QList<StoredCookie>& cookies) {
    QStringList values;
    for (const StoredCookie& cookie : cookies) {
        values.append(cookie.value);
    }
    return values;
}

TEST(CookieAges, ANewCookieOrANewValueIsTheYoungestAndAGoneCookieIsForgotten) {
    CookieAges ages;
    ages.Update({Cookie("a"), Cookie("sid"), Cookie("b")});
    EXPECT_EQ(Names(ages.Cookies()), (QStringList{"a", "sid", "b"}));
    // The store's own order does not matter for cookies already known.
    ages.Update({Cookie("c"), Cookie("b"), Cookie("a", "changed"), Cookie("sid")});
    // The snapshot lists b before sid, yet their earlier order stands; c is new and a has a new
    // value, so both follow in the order listed.
    EXPECT_EQ(Names(ages.Cookies()), (QStringList{"sid", "b", "c", "a"}));
    EXPECT_EQ(ages.Cookies().last().value, "changed");
    ages.Update({Cookie("a", "changed"), Cookie("c")});
    EXPECT_EQ(Names(ages.Cookies()), (QStringList{"c", "a"}));
}

TEST(CookieAges, TheSameNameOnAnotherPathOrDomainIsAnotherCookie) {
    StoredCookie other = Cookie("a");
    other.path = QStringLiteral("/shop");
    StoredCookie elsewhere = Cookie("a");
    elsewhere.domain = QStringLiteral("other.ru");
    CookieAges ages;
    ages.Update({Cookie("a"), other, elsewhere});
    ages.Update({elsewhere, other, Cookie("a")});
    // Name, path and domain together identify a cookie; were the name alone used, these three
    // would collapse into one.
    EXPECT_EQ(ages.Cookies().size(), 3);
    EXPECT_EQ(ages.Cookies().at(1).path, "/shop");
    EXPECT_EQ(ages.Cookies().at(2).domain, "other.ru");
}

struct TrimCase {
    const char* name;
    QList<StoredCookie> cookies;  // oldest first
    CookieBounds bounds;
    QStringList kept;
};

TEST(CookieAges, TrimDropsTheOldestOthersBeforeTheSessionCookie) {
    // Four such cookies take 418 bytes. Dropping a leaves 314 and dropping b leaves 210, which
    // fits the bound of 220.
    const QString longValue(100, 'x');  // with its name, "=" and "; ": 104 or 106 bytes
    const TrimCase cases[] = {
        {"within the bounds",
         {Cookie("sid"), Cookie("a"), Cookie("b")},
         {3, 1000, "sid"},
         {"sid", "a", "b"}},
        {"too many cookies",
         {Cookie("sid"), Cookie("a"), Cookie("b"), Cookie("c"), Cookie("d")},
         {3, 1000, "sid"},
         {"sid", "c", "d"}},
        {"too many bytes",
         {Cookie("a", longValue), Cookie("b", longValue), Cookie("sid", longValue),
          Cookie("c", longValue)},
         {10, 220, "sid"},
         {"sid", "c"}},
        {"no session cookie named",
         {Cookie("sid"), Cookie("a"), Cookie("b")},
         {2, 1000, ""},
         {"a", "b"}},
        {"the session's alone too many: its youngest stays",
         {Cookie("sid", "old"), Cookie("sid", "young", "/b"), Cookie("a")},
         {1, 1000, "sid"},
         {"sid"}},
    };
    // Both cookies in this case are named sid, so the loop's names cannot tell which survived; the
    // values can. The index depends on the case staying fifth.
    CookieAges sessionOnly;
    sessionOnly.Update(cases[4].cookies);
    sessionOnly.Trim(cases[4].bounds);
    EXPECT_EQ(Values(sessionOnly.Cookies()), QStringList{"young"});
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.name);
        CookieAges ages;
        ages.Update(c.cookies);
        // Trim reports whether it removed anything.
        EXPECT_EQ(ages.Trim(c.bounds), c.kept.size() != c.cookies.size());
        EXPECT_EQ(Names(ages.Cookies()), c.kept);
    }
}

}  // namespace
}  // namespace orgvizor
