#include "site_emails/email_scan.h"

#include <gtest/gtest.h>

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
    };
    EmailPattern pattern;
    for (const ScanCase& c : cases) {
        QString value;
        QStringList log;
        for (const QString& page : c.pages) {
            ScanPageForEmails(pattern, page, value, [&](const QString& line) { log.append(line); });
        }
        EXPECT_EQ(value, c.expected) << c.name;
        QStringList expectedLog;
        for (const QString& address : c.expected.split(", ", Qt::SkipEmptyParts)) {
            expectedLog.append(": Найден email: " + address);
        }
        EXPECT_EQ(log, expectedLog) << c.name;
    }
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

TEST(ScanBytes, LowerCasesAsciiAndHidesTheRest) {
    EXPECT_EQ(ScanBytes("AbZ@09-_.ё€"), std::string("abz@09-_.\x80\x80"));
}

TEST(EmailPattern, MatchesWithoutOverlaps) {
    EmailPattern pattern;
    std::vector<std::string> matches;
    pattern.ForEachMatch("a@b.cc@d.ee x@y.zz",
                         [&](std::string_view m) { matches.emplace_back(m); });
    EXPECT_EQ(matches, (std::vector<std::string>{"a@b.cc", "x@y.zz"}));
}

}  // namespace
}  // namespace orgvizor
