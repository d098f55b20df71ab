// The reader of the request bodies file: how a body is put together from its entries, and the
// mistakes in the file or in the values that it refuses.

#include "standin/body_templates.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace standin {
namespace {

const char kText[] =
    "# a comment\n"
    "[shared]\n"
    "body = <${head}|${params}>\n"
    "head = shared head\n"
    "tail = ,\"t\":${t}\n"
    "\n"
    "[one]\n"
    "head = own head\n"
    "params = {\"a\":${a},\n"
    "    \"b\":${b}${t?tail}}\n";

BodyTemplates Parsed(const std::string& text) {
    return BodyTemplates::Parse(text, "bodies.txt");
}

TEST(BodyTemplates, OwnEntriesHideSharedOnesAndContinuedLinesJoinWithoutABreak) {
    EXPECT_EQ(Parsed(kText).Fill("one", {{"a", "1"}, {"b", "\"x y\""}}),
              R"(<own head|{"a":1,"b":"x y"}>)");
}

TEST(BodyTemplates, ConditionalEntryStandsOnlyWhenItsValueIsGiven) {
    const BodyTemplates bodies = Parsed(kText);
    EXPECT_EQ(bodies.Fill("one", {{"a", "1"}, {"b", "2"}, {"t", "null"}}),
              R"(<own head|{"a":1,"b":2,"t":null}>)");
}

TEST(BodyTemplates, ValuesMustFitTheBodyExactly) {
    const BodyTemplates bodies = Parsed(kText);
    EXPECT_THROW(bodies.Fill("one", {{"a", "1"}}), std::invalid_argument);  // b missing
    EXPECT_THROW(bodies.Fill("one", {{"a", "1"}, {"b", "2"}, {"c", "3"}}),
                 std::invalid_argument);  // c not used
    EXPECT_THROW(bodies.Fill("one", {{"a", "1"}, {"b", "2"}, {"head", "3"}}),
                 std::invalid_argument);  // an entry's name
    EXPECT_THROW(bodies.Fill("two", {}), std::invalid_argument);
    EXPECT_THROW(bodies.Fill("shared", {}), std::invalid_argument);
}

TEST(BodyTemplates, EntriesReferringToOneAnotherInACircleAreRefused) {
    const BodyTemplates bodies = Parsed("[loop]\nbody = ${a}\na = x${b}\nb = ${a}\n");
    EXPECT_THROW(bodies.Fill("loop", {}), std::invalid_argument);
}

TEST(BodyTemplates, MistakesInTheFileNameTheirLine) {
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {"[a]\nbody = x \n", "bodies.txt:2: "},           // ends in a blank, unseen
        {"[a]\r\nbody = x\r\n", "bodies.txt:1: "},        // CR LF line ends
        {"[a]\nbody = ${x\n", "bodies.txt:2: "},          // reference without its end
        {"[a]\nbody = ${x y}\n", "bodies.txt:2: "},       // not a name
        {"[a]\nbody = x\n  ${?b}\n", "bodies.txt:3: "},   // condition without a name
        {"body = x\n", "bodies.txt:1: "},                 // entry before any section
        {"[a]\n  x\n", "bodies.txt:2: "},                 // continued line without an entry
        {"[a]\nbody = x\n[a]\n", "bodies.txt:3: "},       // a second section a
        {"[a]\nbody = x\nbody = y\n", "bodies.txt:3: "},  // a second entry body
        {"[a b]\n", "bodies.txt:1: "},
        {"[a]\nno equals sign\n", "bodies.txt:2: "},
    };
    for (const auto& c : cases) {
        try {
            Parsed(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(c.where))
                << c.text << " gave " << error.what();
        }
    }
}

TEST(BodyTemplates, AMissingFileIsAnError) {
    EXPECT_THROW(BodyTemplates::Read(ORGVIZOR_BINARY_DIR "/no-such-bodies.txt"),
                 std::runtime_error);
}

}  // namespace
}  // namespace standin
