#include "site_emails/email_scan.h"

#include <gtest/gtest.h>

#include <random>

namespace orgvizor {
namespace {

struct ScanCase {
    const char* name;
    QStringList pages;  // scanned one after the other into one value
    QString expected;
};

TEST(ScanPageForEmails, StoresEachNewAddressOnce) {
    const ScanCase cases[] = {
        {"one address", {"<p>Пишите: info@example.ru</p>"}, "info@example.ru"},
        {"twice on one page, then on the next page",
         {"a@b.ru и снова a@b.ru", "<b>a@b.ru</b> c@d.org"},
         "a@b.ru, c@d.org"},
        {"capital letters are stored in lower case",
         {"Sales@Example.COM, sales@example.com"},
         "sales@example.com"},
        {"a part of a stored address is passed over",
         {"boss.info@firm.ru", "info@firm.ru info@firm.r info@fir.ru"},
         "boss.info@firm.ru, info@fir.ru"},
        {"but not the other way round",
         {"info@firm.ru boss.info@firm.ru"},
         "info@firm.ru, boss.info@firm.ru"},
        {"images named like addresses", {"logo@2x.png, icon@3x.PNG, real@site.ru"}, "real@site.ru"},
        {"the loading animation",
         {"/img/ajax-loader@x.gif Ajax-Loader@site.ru ok@site.ru"},
         "ok@site.ru"},
        {"the counter's address, also inside a longer match",
         {"rating@mail.ru top.rating@mail.ru RATING@MAIL.RU.info boss@mail.ru"},
         "boss@mail.ru"},
        {"a last label of more than four letters is cut to four",
         {"hello@museum.museum and x@y.info"},
         "hello@museum.muse, x@y.info"},
        {"only ASCII takes part",
         {"почта: иван@пример.рф, ivan@primer.рф ivan@mail.ru"},
         "ivan@mail.ru"},
        {"dots and hyphens in both parts",
         {"first.last-name_1@mail-server.co.uk."},
         "first.last-name_1@mail-server.co.uk"},
        {"no address", {"no addresses here, just @ and . and a@b"}, ""},
        {"a match longer than 254 characters is no address",
         {QString(247, 'a') + "@long.ru " + QString(246, 'b') + "@long.ru"},
         QString(246, 'b') + "@long.ru"},
    };
    EmailPattern pattern;
    for (const ScanCase& c : cases) {
        QString value;
        QStringList log;
        QString scannedInPlace;
        for (const QString& page : c.pages) {
            ScanPageForEmails(pattern, page, value, [&](const QString& line) { log.append(line); });
            ScanPageForEmails(pattern, QString(page), scannedInPlace, [](const QString&) {});
        }
        EXPECT_EQ(value, c.expected) << c.name;
        EXPECT_EQ(scannedInPlace, c.expected) << c.name;
        QStringList expectedLog;
        for (const QString& address : c.expected.split(", ", Qt::SkipEmptyParts)) {
            expectedLog.append(": Найден email: " + address);
        }
        EXPECT_EQ(log, expectedLog) << c.name;
    }
}

// The rule written out plainly: every match is looked for in the whole value so far.
void LiteralScan(EmailPattern& pattern, const QString& page, QString& siteEmails) {
    pattern.ForEachMatch(ScanBytes(page), [&](std::string_view found) {
        const QString match = QString::fromLatin1(found.data(), qsizetype(found.size()));
        if (siteEmails.contains(match, Qt::CaseInsensitive) ||
            match.contains("rating@mail.ru", Qt::CaseInsensitive) ||
            match.contains("ajax-loader", Qt::CaseInsensitive) || match.endsWith(u".png")) {
            return true;
        }
        siteEmails += (siteEmails.isEmpty() ? "" : ", ") + match;
        return true;
    });
}

// Pages of addresses made of few pieces, so that many are parts of others: the index of the
// stored addresses must answer as the search of the whole value does.
TEST(ScanPageForEmails, SameAddressesAsTheLiteralRule) {
    const QStringList locals{"a", "b", "ab", "x.a", "info", "o", "in", "sales-1", "_", "k"};
    const QStringList domains{"b.ru",  "ab.ru", "b.rus", "b.ru.com", "mail.ru",
                              "ma.ru", "x.io",  "b.r",   "site.info"};
    const QStringList starts{"", "A@B.RU", "Z.INFO@B.RU, notes, a@@b.ru, ", "\u212A@b.ru"};
    std::mt19937 random(20261215);
    EmailPattern pattern;
    for (int round = 0; round < 300; ++round) {
        QString fast = starts[round % starts.size()];
        QString literal = fast;
        for (int page = 0; page < 3; ++page) {
            QString text;
            for (int i = 0; i < 40; ++i) {
                const QString address =
                    locals[random() % locals.size()] + "@" + domains[random() % domains.size()];
                text += (random() % 3 == 0 ? address.toUpper() : address) + " ; ";
            }
            ScanPageForEmails(pattern, text, fast, [](const QString&) {});
            LiteralScan(pattern, text, literal);
            ASSERT_EQ(fast, literal) << "round " << round << ", page " << page;
        }
    }
}

// A stop request ends a long scan at once.
TEST(ScanPageForEmails, AStopEndsTheScan) {
    QString page;
    for (int i = 0; i < 1000; ++i) {
        page += QStringLiteral("user%1@site.ru ").arg(i);
    }
    EmailPattern pattern;
    QString value;
    int asked = 0;
    ScanPageForEmails(
        pattern, page, value, [](const QString&) {}, [&] { return ++asked > 3; });
    EXPECT_EQ(value, "user0@site.ru, user1@site.ru, user2@site.ru");
}

TEST(ScanPageForEmails, AMatchingErrorEndsThePageQuietly) {
    // A domain of a thousand ".c" labels without a proper last label sends the matcher past its
    // limits; what came before stays, what comes after is not looked at.
    QString page = "first@ok.ru a@b";
    for (int i = 0; i < 1000; ++i) {
        page += ".c";
    }
    page += "1 last@ok.ru";
    EmailPattern pattern;
    QString value;
    QStringList log;
    ScanPageForEmails(pattern, page, value, [&](const QString& line) { log.append(line); });
    EXPECT_EQ(value, "first@ok.ru");
    EXPECT_EQ(log, QStringList{": Найден email: first@ok.ru"});
    // The next page is scanned as usual.
    ScanPageForEmails(pattern, "last@ok.ru", value, [&](const QString& line) { log.append(line); });
    EXPECT_EQ(value, "first@ok.ru, last@ok.ru");
}

// A site's cell takes kMaxSiteEmails addresses; the scan ends at the first new one beyond.
TEST(ScanPageForEmails, ASiteCellHoldsAtMostTheBound) {
    auto addresses = [](int from, int to) {
        QString page;
        for (int i = from; i <= to; ++i) {
            page += QStringLiteral("User%1@Site.ru ").arg(i);
        }
        return page;
    };
    EmailPattern pattern;
    QString value;
    QStringList log;
    auto scan = [&](const QString& page) {
        return ScanPageForEmails(pattern, page, value,
                                 [&](const QString& line) { log.append(line); });
    };
    EXPECT_EQ(scan(addresses(1, kMaxSiteEmails - 1)), EmailScanEnd::PageDone);
    EXPECT_EQ(scan(addresses(kMaxSiteEmails - 1, kMaxSiteEmails)), EmailScanEnd::PageDone);
    EXPECT_EQ(log.size(), kMaxSiteEmails);
    // Addresses already stored, parts of them and excluded ones still pass; a new one does not.
    EXPECT_EQ(scan("user1@site.ru ser2@site.ru rating@mail.ru " + addresses(1, kMaxSiteEmails)),
              EmailScanEnd::PageDone);
    EXPECT_EQ(scan(addresses(kMaxSiteEmails + 1, 3 * kMaxSiteEmails)), EmailScanEnd::SiteFull);
    EXPECT_EQ(value.split(", ").size(), kMaxSiteEmails);
    EXPECT_TRUE(value.endsWith(QStringLiteral(", user%1@site.ru").arg(kMaxSiteEmails)));
    EXPECT_EQ(log.size(), kMaxSiteEmails);
    EXPECT_EQ(ScanPageForEmails(pattern, addresses(500, 500), value, [](const QString&) {}),
              EmailScanEnd::SiteFull);
}

TEST(ScanBytes, LowerCasesAsciiAndHidesTheRest) {
    EXPECT_EQ(ScanBytes("AbZ@09-_.ё€"), std::string("abz@09-_.\x80\x80"));
}

TEST(EmailPattern, MatchesWithoutOverlaps) {
    EmailPattern pattern;
    std::vector<std::string> matches;
    pattern.ForEachMatch("a@b.cc@d.ee x@y.zz", [&](std::string_view m) {
        matches.emplace_back(m);
        return true;
    });
    EXPECT_EQ(matches, (std::vector<std::string>{"a@b.cc", "x@y.zz"}));
}

}  // namespace
}  // namespace orgvizor
