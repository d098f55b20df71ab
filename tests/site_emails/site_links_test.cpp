/*
 * Checks how links are extracted from HTML pages, collected per site and filtered for crawling.
 * Hand-written tables fix the expected lists; random pages then go through both the one-pass
 * functions and the literal rules, which must agree. Extracted and Collected wrap the calls with a
 * list that already holds an entry, so the comparisons also show that old content is dropped. The
 * tests share only two constant addresses and can run in any order.
 */
#include "site_emails/site_links.h"

#include <gtest/gtest.h>

#include <random>

#include "literal_rules.h"
#include "site_emails/page_cuts.h"

namespace orgvizor {
namespace {

using testing::LiteralCollectSiteLinks;
using testing::LiteralCutRegions;
using testing::LiteralExtractLinks;

// The page lies in the folder /about/, so the base matters: team.html would become
// /about/team.html against the page's folder but /team.html against the site root. The collecting
// test expects the second.
const QString kPage = QStringLiteral("http://example.test/about/");
const QString kRoot = QStringLiteral("http://example.test/");

// The list starts with a stale entry. If ExtractLinks appended instead of replacing, that entry
// would lead the result and even the rows that expect no links would fail.
QStringList Extracted(const QString& page, const QString& base = kRoot) {
    QStringList links{QStringLiteral("left from before")};
    ExtractLinks(page, base, links);
    return links;
}

// Takes the page first, the reverse of CollectSiteLinks, so that the address can have a default.
// Both are QString, so swapped arguments still compile.
QStringList Collected(const QString& page, const QString& address = kPage) {
    QStringList links{QStringLiteral("left from before")};
    CollectSiteLinks(address, page, links);
    return links;
}

struct ExtractCase {
    const char* name;
    QString page;
    QStringList expected;
};

TEST(ExtractLinks, FollowsTheSearchRules) {
    // Expected lists are in page order and keep repeats. In the row with three anchor openings
    // before one href, each opening finds that same href, so /s comes out three times. With two
    // blanks after the equals sign only the first is skipped, and no link results.
    const ExtractCase cases[] = {
        {"upper-case tag and attribute",
         "<A HREF=\"/kontakty\">Контакты</A>",
         {"http://example.test/kontakty"}},
        {"mixed case everywhere",
         "<a Href='/x'>x</A><A  hReF=/y>y</a>",
         {"http://example.test/x", "http://example.test/y"}},
        {"apostrophes, relative to the base",
         "<a href='team.html'>Team</a>",
         {"http://example.test/team.html"}},
        {"another attribute first, spaces around = and in the value",
         "<a class=\"menu\" href = \"  /a  \">A</a>",
         {"http://example.test/a"}},
        {"only one blank after = is passed over", "<a href=  \"/a\">A</a>", {}},
        {"unquoted, then another attribute",
         "<a href=/b class=\"x\">B</a>",
         {"http://example.test/b"}},
        {"unquoted, then the tag's end and a text with spaces",
         "<a href=/c>the c page</a>",
         {"http://example.test/c"}},
        {"no </a after the anchor", "<a href=\"/d\">d", {}},
        {"schemes that lead to no page",
         "<a href=\"JavaScript:void(0)\">j</a><a href='MAILTO:x@y.ru'>m</a><a href=tel:1>t</a>"
         "<a href=\"sKype:me\">s</a><a href=\"ftp://f\">f</a><a href=\"sip:a\">s</a>"
         "<a href=\"callto:a\">c</a><a href=\"feed:a\">f</a>",
         {}},
        {"a parent-folder reference stays relative",
         "<a href=\"../up.html\">up</a>",
         {"../up.html"}},
        {"./ goes against the base's folder",
         "<a href=\"./here.html\">h</a>",
         {"http://example.test/here.html"}},
        {"a fragment alone", "<a href=\"#top\">top</a>", {"http://example.test/#top"}},
        {"absolute addresses as they stand",
         "<a href=\"https://other.test/p\">o</a><a href=\"http://example.test/q\">q</a>",
         {"https://other.test/p", "http://example.test/q"}},
        {"line breaks and their entities removed",
         "<a href=\"/li\r\nne&#xA;s&#xD;\">l</a><a href=\"&#xa;/kept\">k</a>",
         {"http://example.test/lines", "http://example.test/&#xa;/kept"}},
        {"empty values",
         "<a href=\"\">e</a><a href=''>e</a><a href= >e</a><a href=\"  \">e</a>",
         {}},
        {"missing closing quote", "<a href=\"/open>o</a>", {}},
        {"no = at all", "<a href>x</a>", {}},
        {"duplicates kept",
         "<a href=/p>1</a><a href=/p>2</a>",
         {"http://example.test/p", "http://example.test/p"}},
        {"anchors sharing one attribute",
         "<a <a <a href=/s>s</a>",
         {"http://example.test/s", "http://example.test/s", "http://example.test/s"}},
        {"an href after the anchor's end belongs to no anchor", "<a x</a> href=/p></a>", {}},
        {"the anchor's text ends one character after its </a", "<a x</a href=/p>", {}},
        {"an anchor without a blank after <a is no anchor",
         "<a\thref=/t>t</a><abbr href=/u>u</a>",
         {}},
    };
    for (const ExtractCase& c : cases) {
        EXPECT_EQ(Extracted(c.page), c.expected) << c.name;
        QStringList literal;
        // The literal rules must meet the same hand-written results, which ties down the reference
        // that the random comparison relies on. A rule changed in only one implementation shows up
        // as one of the two checks failing.
        LiteralExtractLinks(c.page, kRoot, literal);
        EXPECT_EQ(literal, c.expected) << c.name << " (literal rules)";
    }
}

TEST(ExtractLinks, ResolvesAgainstTheBaseGiven) {
    const QString page = "<a href=/root>r</a><a href=rel>r</a><a href=./dot>d</a>";
    EXPECT_EQ(Extracted(page, "https://h.test:8080/a/b/page.html"),
              (QStringList{"https://h.test:8080/root", "https://h.test:8080/a/b/rel",
                           "https://h.test:8080/a/b/dot"}));
    // A base without separators gives empty pieces.
    EXPECT_EQ(Extracted(page, "nothing"), (QStringList{"/root", "/rel", "/dot"}));
}

TEST(CollectSiteLinks, KeepsSameSitePagesWorthAVisit) {
    const QString page =
        "<html><A HREF=\"/kontakty\">Контакты</A> <a href='team.html'>Team</a>"
        "<a href=\"../up.html\">up</a><a href=\"#top\">top</a><a href=\"/\">home</a>"
        "<a href=\"//\">home</a><a href=\"http://other.test/x\">o</a>"
        "<a href=\"https://example.test/secure\">s</a><a href=\"http://www.example.test/w\">w</a>"
        "<a href=\"/Team.html\">again</a><a href=\"/Login\">in</a><a href=\"/price.PDF\">p</a>"
        "<a href=\"/q?a=1&amp;b=2#part\">q</a><a href=\"/контакты\">к</a>"
        "<script>document.write('<a href=\"/from-script\">s</a>')</script>"
        "<!-- <a href=\"/commented\">c</a> --><object><a href=\"/in-object\">o</a></object>"
        "<a href=\"/last\">l</a></html>";
    // /Team.html is absent because it differs from team.html only in case, and the first spelling
    // wins. The /q link loses #part and has its entity decoded to a plain ampersand, while the
    // Cyrillic path is percent-encoded as UTF-8.
    EXPECT_EQ(Collected(page),
              (QStringList{"http://example.test/kontakty", "http://example.test/team.html",
                           "http://example.test/q?a=1&b=2",
                           "http://example.test/%D0%BA%D0%BE%D0%BD%D1%82%D0%B0%D0%BA%D1%82%D1%8B",
                           "http://example.test/last"}));
}

TEST(CollectSiteLinks, KeepsScriptBodiesWhenAnEndMarkerComesFirst) {
    // An end marker stands before the first start marker here, and then the script region is not
    // cut, so its link survives. The test above has the markers in order and loses the same link.
    const QString page =
        "</script><p><script>document.write('<a href=\"/from-script\">s</a>')</script>";
    EXPECT_EQ(Collected(page), QStringList{"http://example.test/from-script"});
}

TEST(CollectSiteLinks, TakesTheSiteRootFromTheAddress) {
    // The port is part of the site: /q on port 81 is kept, while /r on the same host without a
    // port is dropped.
    const QString page =
        "<a href=/p>p</a><a href=http://h.test:81/q>q</a><a href=http://h.test/r>r</a>";
    EXPECT_EQ(Collected(page, "http://h.test:81"),
              (QStringList{"http://h.test:81/p", "http://h.test:81/q"}));
    EXPECT_EQ(SiteRoot("http://h.test:81"), "http://h.test:81/");
    EXPECT_EQ(SiteRoot("https://h.test/a/b"), "https://h.test/");
}

TEST(IsCrawlableLink, RefusesEveryFragmentInAnyCase) {
    const char* fragments[] = {"login",     "register", "/registration", "/registra\u0441",
                               "reset",     "password", "/auth",         "/help/",
                               "/cart/",    "/cart.",   "_cart.",        "/checkout",
                               "/profile/", "/images/", "/profile.",     "/account/",
                               "/account.", "/map.",    "/sitemap",      "/search",
                               "/news",     ".pdf",     ".jpg",          ".zip",
                               ".ppt",      ".swf",     ".xls",          ".jpeg",
                               ".png"};
    for (const char* fragment : fragments) {
        const QString text = QString::fromUtf8(fragment);
        EXPECT_FALSE(IsCrawlableLink("http://s.test/x" + text + "y")) << fragment;
        // toUpper also changes the Cyrillic letter in the fourth fragment, so a match that folds
        // only ASCII letters would fail here.
        EXPECT_FALSE(IsCrawlableLink("http://s.test/x" + text.toUpper() + "y")) << fragment;
    }
    // Fragment 4 ends in a Cyrillic letter: the Latin spelling passes.
    EXPECT_TRUE(IsCrawlableLink("http://s.test/registrac"));
    EXPECT_FALSE(IsCrawlableLink("http://s.test/REGISTRA\u0421"));
    // Near misses must pass: /map lacks the dot of the fragment "/map.", and x.pn is one letter
    // short of .png.
    for (const char* fine : {"http://s.test/", "http://s.test/about", "http://s.test/contacts.html",
                             "http://s.test/map", "http://s.test/x.pn"}) {
        EXPECT_TRUE(IsCrawlableLink(fine)) << fine;
    }
}

// Pages put together from the pieces that the rules care about, checked against the literal
// rules: the one-pass versions must give the very same results.
QString GeneratedPage(std::mt19937& random) {
    // Some markers are split so that they form only by chance: "<", "scr" and "ipt" in a row spell
    // a script opening. In "<!-->" the comment's start and end markers share their two dashes,
    // which tests whether an end may overlap its start.
    static const char* const pieces[] = {"<a ",
                                         "<A ",
                                         "<a",
                                         " href",
                                         " HREF",
                                         " hReF",
                                         "=",
                                         " = ",
                                         "\"",
                                         "'",
                                         " ",
                                         ">",
                                         "</a>",
                                         "</A>",
                                         "</a",
                                         "<script",
                                         "<SCRIPT>",
                                         "</script>",
                                         "</sCript>",
                                         "<object",
                                         "</object>",
                                         "<!--",
                                         "-->",
                                         "<!-->",
                                         "<",
                                         "!",
                                         "-",
                                         "scr",
                                         "ipt",
                                         "/x",
                                         "/Y",
                                         "#top",
                                         "&amp;",
                                         "&#xA;",
                                         "\r\n",
                                         "http://example.test/",
                                         "https://example.test/a",
                                         "javascript:go()",
                                         "MailTo:x",
                                         "./z",
                                         "../up",
                                         "/Login",
                                         ".PDF",
                                         "/пример",
                                         "\u017F",
                                         "&",
                                         "a",
                                         "b",
                                         "\t",
                                         "//",
                                         "/",
                                         "obj",
                                         "ect"};
    // The pieces that make anchors come more often than the rest.
    static const char* const anchorPieces[] = {"<a ", "</a>", "</a", " href", "=", "\"",
                                               "'",   " ",    ">",   "/x",    "a"};
    QString page;
    const int count = 1 + static_cast<int>(random() % 80);
    for (int i = 0; i < count; ++i) {
        // The first draw picks the list, the second the piece. The eleven anchor pieces are also
        // among the 53 others, so each comes up with a chance of 1/22 + 1/106, between 5 and 6
        // percent, against about 1 percent for the rest.
        page +=
            QString::fromUtf8(random() % 2 == 0 ? anchorPieces[random() % std::size(anchorPieces)]
                                                : pieces[random() % std::size(pieces)]);
    }
    return page;
}

TEST(LinkRules, OnePassVersionsAgreeWithTheLiteralRules) {
    // The fixed seed and plain remainders, instead of a standard distribution, give the same pages
    // on every run. Adding or reordering pieces changes the pages.
    std::mt19937 random(7);
    for (int trial = 0; trial < 4000; ++trial) {
        const QString page = GeneratedPage(random);
        // Cutting is compared first, then extraction from the uncut page, then the whole
        // collection. ASSERT stops at the first difference, so the check that fails narrows down
        // the cause.
        ASSERT_EQ(CutUnwantedRegions(page), LiteralCutRegions(page)) << page.toStdString();
        QStringList literal;
        LiteralExtractLinks(page, kRoot, literal);
        ASSERT_EQ(Extracted(page), literal) << page.toStdString();
        // The list still holds the extraction result, so the next comparison needs this call to
        // replace it, not add to it.
        LiteralCollectSiteLinks(kPage, page, literal);
        ASSERT_EQ(Collected(page), literal) << page.toStdString();
    }
}

}  // namespace
}  // namespace orgvizor
