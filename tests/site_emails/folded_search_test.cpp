#include "site_emails/folded_search.h"

#include <gtest/gtest.h>

namespace orgvizor {
namespace {

TEST(FoldedCopy, FoldsEachUnitByItself) {
    // Both sigmas fold to one, the long s to s; the sharp s has no one-unit folding and stays.
    EXPECT_EQ(FoldedCopy(u"AbZ\u03A3\u03C2\u017F\u00DF"), QStringView(u"abz\u03C3\u03C3s\u00DF"));
    // The halves of a surrogate pair have no folding of their own, so the pair stays.
    EXPECT_EQ(FoldedCopy(u"\U00010400"), QStringView(u"\U00010400"));
    EXPECT_EQ(FoldedCopy(u""), QString());
}

TEST(ForwardFinder, AnswersAsASearchFromEachPositionWould) {
    const QStringView text(u"a-ab-aab--b");
    ForwardFinder finder(text, u"ab");
    for (qsizetype from = 0; from <= text.size() + 2; ++from) {
        const qsizetype expected = from > text.size() ? -1 : text.indexOf(u"ab", from);
        EXPECT_EQ(finder.From(from), expected) << from;
    }
}

TEST(ForwardFinder, RepeatsAnAnswerForAPositionUpToIt) {
    ForwardFinder finder(u"xxab", u"ab");
    EXPECT_EQ(finder.From(0), 2);
    EXPECT_EQ(finder.From(2), 2);
    EXPECT_EQ(finder.From(3), -1);
    EXPECT_EQ(finder.From(9), -1);
}

}  // namespace
}  // namespace orgvizor
