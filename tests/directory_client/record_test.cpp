#include "directory_client/record.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "directory_client/company_search.h"

namespace orgvizor {
namespace {

JsonDocument Parse(const char* text) {
    return std::move(*ParseAnswer(QString::fromUtf8(text)));
}

TEST(FieldIndex, NamesIgnoreCaseAndTheFirstEntryCounts) {
    const FieldIndex index(
        Parse(R"([{"t":"Строка","n":"ИНН"},{"t":"Строка","n":"инн"},{"n":"Name"}])").Root());
    EXPECT_TRUE(index.Has("инн"));
    EXPECT_EQ(index.Position("Инн"), 0u);
    EXPECT_EQ(index.Position("NAME"), 2u);
    EXPECT_FALSE(index.Has("КПП"));
    EXPECT_THROW(index.Position("КПП"), Error);

    // An earlier name equal but for case counts before a later one equal exactly; escaped
    // names, names beyond U+FFFF and names that are no string compare as their text.
    const FieldIndex other(
        Parse(R"([{"n":"кпп"},{"n":"КПП"},{"n":"\u0418\u041dН"},{"n":"😀a"},{"n":12},{}])").Root());
    EXPECT_EQ(other.Position("КПП"), 0u);
    EXPECT_EQ(other.Position("инн"), 2u);
    EXPECT_EQ(other.Position(QString::fromUtf8("😀A")), 3u);
    EXPECT_EQ(other.Position("12"), 4u);
    EXPECT_EQ(other.Position(""), 5u);
    EXPECT_FALSE(other.Has("😀"));

    // Each character is folded on its own, those beyond U+FFFF too, as QString::compare does
    // without regard to case: a final sigma is a sigma.
    const FieldIndex folded(Parse(R"([{"n":"ς"},{"n":"𐐨𐐩"},{"n":"ß"}])").Root());
    EXPECT_EQ(folded.Position("Σ"), 0u);
    EXPECT_EQ(folded.Position("σ"), 0u);
    EXPECT_EQ(folded.Position("𐐀𐐁"), 1u);
    EXPECT_EQ(folded.Position("ẞ"), 2u);
    EXPECT_FALSE(folded.Has("ss"));
}

TEST(FieldIndex, TextFormsOfValues) {
    const FieldIndex index(
        Parse(R"([{"n":"a"},{"n":"b"},{"n":"c"},{"n":"d"},{"n":"e"},{"n":"f"}])").Root());
    const JsonDocument document = Parse(R"(["  x ", null, 152.5, {"count":5,"a":[1]}, true])");
    const JsonValue d = document.Root();
    EXPECT_EQ(index.Text(d, "a"), "x");
    EXPECT_EQ(index.Text(d, "b"), "null");
    EXPECT_EQ(index.Text(d, "c"), "152.5");
    EXPECT_EQ(index.Text(d, "d"), R"({"count":5,"a":[1]})");  // member order kept
    EXPECT_EQ(index.Text(d, "e"), "true");
    EXPECT_EQ(index.Text(d, "f"), "");  // beyond the end of the values
}

TEST(Answers, CutOffJsonIsToldFromTextThatIsNoJson) {
    const struct {
        const char* text;
        bool cutOff;
    } cases[] = {
        {R"({"jsonrpc":"2.0","result":{"d":[[1,"a"],)", true},
        {R"(  [{"a":"Ром)", true},
        {R"({"a":1)", true},
        {R"({"a":1})", false},
        {"<html>oops</html>", false},
        {"", false},
        {R"({"a" 1})", false},  // wrong before its end
        {R"({"a":1}x)", false},
        {"Internal error", false},
        {R"({"a":"}]\"})", true},  // brackets and an escaped quote inside a string
        {R"({"a":"}]\"x"})", false},
        {R"({"a":"\\"})", false},  // an escaped backslash ends no string
        {R"({"a":"\\)", true},
        {R"({"a":"x\)", true},  // cut off in an escape
        {R"(["\u12)", true},
        {R"(["\uD800)", true},  // before the second of a pair
        {R"(["\uD800\u)", true},
        {"[\"\xD0", true},     // in a character's bytes (its text ends in a replacement)
        {R"({"a":1.)", true},  // in a number
        {R"({"a":-)", true},
        {R"({"a":1e+)", true},
        {R"({"a":tr)", true},  // in a word
        {"[1,", true},         // in an array, in an object
        {R"({"a")", true},
        {R"({"a":)", true},
        {"\t{", true},
        {R"({"a":1e999,"b":[)", true},  // a number beyond a double, then cut off
        {"[1e999", true},
        {R"([[1]"x)", true},  // a token out of place that the end cuts short itself
        {R"({"a":1}"ab)", true},
        {R"([1 2.)", true},
        {"[1 2", false},  // a whole token out of place
        {R"({"a":1}[)", false},
        {R"({"a" "b")", false},
        {"{1", false},
        {"[1e999 x", false},
        {"   ", false},
        {"<html>[", false},
        {R"(["\x)", false},  // bad escapes before the end
        {R"({"a":"\x","b":[)", false},
        {R"(["a\u00zz",[)", false},
        {R"(["\uDC00)", false},
        {R"(["\uD800\uD800",[)", false},
        {"[\"a\n\",[", false},  // a control character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCutOffJson(QString::fromUtf8(c.text)), c.cutOff) << c.text;
    }
}

TEST(Answers, WithoutResultOrNotJson) {
    EXPECT_FALSE(ParseAnswer("<html>").has_value());
    EXPECT_FALSE(ResultOf(ParseAnswer("{}")).has_value());
    EXPECT_FALSE(ResultOf(ParseAnswer("[1]")).has_value());
    EXPECT_FALSE(DecodeSearchPage(ParseAnswer(R"({"result":{"s":[]}})")).has_value());
    const auto answer =
        ParseAnswer(R"({"result":{"d":[[1,"a"],[2,"b"]],"s":[{"n":"id"},{"n":"name"}]}})");
    const auto page = DecodeSearchPage(answer);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->rows.Size(), 2u);
    EXPECT_EQ(page->index.Text(page->rows[1], "NAME"), "b");
}

TEST(CompanySearch, CardLinkAndRegionGroups) {
    EXPECT_EQ(CompanyCardLink("sbis.ru", "7700000001", "770001001"),
              "https://sbis.ru/contragents/7700000001/770001001");
    EXPECT_EQ(CompanyCardLink("sbis.ru", "7700000001", "null"),
              "https://sbis.ru/contragents/7700000001");
    EXPECT_EQ(CompanyCardLink("sbis.ru", "7700000001", ""),
              "https://sbis.ru/contragents/7700000001/");

    const std::vector<QString> regions = {"77) Москва и область", "      Москва",
                                          "      Зеленоград",     "Санкт-Петербург",
                                          "      Пушкин",         "      москва"};
    EXPECT_EQ(RegionGroupName(regions, "Зеленоград"), "Москва и область");
    EXPECT_EQ(RegionGroupName(regions, "Пушкин"), "Санкт-Петербург");  // no parenthesis
    EXPECT_EQ(RegionGroupName(regions, "Регион не задан"), "");
    EXPECT_EQ(RegionGroupName({"      Москва"}, "Москва"), "");  // no group above
}

}  // namespace
}  // namespace orgvizor
