#include "common/text_helpers.h"

#include <gtest/gtest.h>

namespace orgvizor {
namespace {

struct BetweenCase {
    const char* text;
    const char* first;
    const char* second;
    const char* last;
    const char* expected;
};

TEST(TextBetween, FollowsTheMarkerRules) {
    const BetweenCase cases[] = {
        {R"({"count":12,"x":1})", R"("count":)", "", ",", "12"},
        {R"({"count":12)", R"("count":)", "", ",", ""},   // no last marker after it
        {R"({"count":12)", R"("count":)", "", "", "12"},  // empty last: the rest
        {R"({"count":12, more)", R"("count":)", "", "", "12, more"},
        {"abc", "zz", "", "c", ""},              // first not found
        {"a[b]c[d]", "[", "", "]", "b"},         // leftmost occurrences
        {"k1=v1;k2=v2;", "k2", "=", ";", "v2"},  // second marker moves on
        {"k1=v1;", "k1", "#", ";", ""},          // second not found
        {"ab", "a", "", "b", ""},                // markers touch
        {"abc", "", "", "c", ""},                // an empty first is never found
        {",x,", ",", "", ",", "x"},              // last searched after first
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextBetween(QString::fromUtf8(c.text), QString::fromUtf8(c.first),
                              QString::fromUtf8(c.second), QString::fromUtf8(c.last)),
                  QString::fromUtf8(c.expected))
            << c.text << " / " << c.first << " / " << c.last;
    }
}

TEST(TextHelpers, NullQuotesTrimAndLineBreaks) {
    EXPECT_EQ(NullToEmpty("null"), "");
    EXPECT_EQ(NullToEmpty("NULL"), "NULL");
    EXPECT_EQ(NullToEmpty(" null"), " null");
    EXPECT_EQ(QuotesToApostrophes(R"(ООО "Ромашка")"), "ООО 'Ромашка'");
    EXPECT_EQ(TrimBlanks(QString::fromUtf8("\t  x y \r\n\x01")), "x y");
    EXPECT_EQ(TrimBlanks(QStringLiteral("\u00A0x")), QStringLiteral("\u00A0x"));  // not a blank
    EXPECT_EQ(FlattenLineBreaks("a\tb\r\nc"), "a b  c");
}

TEST(TextHelpers, TrimBlanksOfAViewStaysInsideIt) {
    const QStringView text(u"\t x y \r\n\x01");
    const QStringView trimmed = TrimBlanks(text);
    EXPECT_EQ(trimmed, QStringView(u"x y"));
    EXPECT_EQ(trimmed.data(), text.data() + 2);
    EXPECT_EQ(TrimBlanks(QStringView(u"\u00A0x")), QStringView(u"\u00A0x"));  // not a blank
    EXPECT_TRUE(TrimBlanks(QStringView(u" \x1F ")).isEmpty());
}

}  // namespace
}  // namespace orgvizor
