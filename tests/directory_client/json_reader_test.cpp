#include "directory_client/json_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/json_stop_oracle.h"
#include "support/same_json.h"

namespace orgvizor {
namespace {

// What nlohmann's own parser makes of the text (the reference), next to ours.
// Where and why the reader stops is where and why nlohmann's parser stops, whether the values
// are kept or not.
void ExpectReadAsJsonParseReadsIt(const std::string& text) {
    const Json expected = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    const auto read = ReadJson(text);
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    JsonStop stop;
    const bool whole = JsonDocument::Read(bytes, &stop).has_value();
    EXPECT_EQ(StopDiffersFromNlohmann(text, stop), "") << text;
    const JsonStop checked = JsonDocument::Check(bytes);
    EXPECT_EQ(checked.kind, stop.kind) << text;
    EXPECT_EQ(checked.at, stop.at) << text;
    EXPECT_EQ(whole, stop.kind == JsonStopKind::None) << text;
    if (expected.is_discarded()) {
        EXPECT_FALSE(read.has_value()) << "accepted: " << text;
        return;
    }
    ASSERT_TRUE(read.has_value()) << "refused: " << text;
    EXPECT_TRUE(SameJson(*read, expected))
        << text << "\nread:     " << read->dump() << "\nexpected: " << expected.dump();
    const auto document = JsonDocument::Read(QByteArray(text.data(), qsizetype(text.size())));
    EXPECT_EQ(document->Root().CompactText(), expected.dump()) << text;
}

const char kCardAnswer[] =
    R"({"jsonrpc":"2.0","result":{"d":[-3000001,{"d":["ООО «Щит»","0164639269",0.5,)"
    R"({"count":12,"year":2023},true,null,"\"ФормаНалогообложения\"=>\"2\""],)"
    R"("s":[{"t":"Строка","n":"Название"},{"t":"Строка","n":"ИНН"}],"_type":"record","f":0},)"
    R"("public",{"d":[["courts","Суды",{"values":[{"subtitle":"истец","value":0}]}]]}],)"
    R"("s":[{"t":"Число целое","n":"id"}],"_type":"record"},"id":1})";

TEST(JsonReader, ReadsWhatJsonParseReadsAndRefusesWhatItRefuses) {
    const char* const texts[] = {
        kCardAnswer,
        R"({"b":1,"a":2,"b":{"z":[],"y":{}},"c":[[],[[1]],{}]})",  // a repeated name
        R"([-1, 18446744073709551615, 18446744073709551616, -9223372036854775808,
            -9223372036854775809, 1e400, -1e400, 1e-400, 2.5E-3, 0, -0, -0.0, 1E+2, 12.50])",
        R"(["\u0041\u00e9\ud83d\ude00\n\t\"\\\/\b\f\r", "\u0000", "\uD83D\uDE00", "\uFFFF"])",
        "{}",
        "[]",
        "  null  ",
        "true",
        "false",
        "\"\"",
        "7",
        "\xEF\xBB\xBF{\"a\":1}",
        " \t\r\n[ 1 , { \"a\" : [ ] } ] \n",
        // refused
        R"({"a":1} trailing)",
        R"({"a":)",
        "[1,2,]",
        "",
        "   ",
        R"({"a":"\ud800"})",
        R"({"a":"\udc00"})",
        R"(["\ud800\u0041"])",
        R"(["\ud800x"])",
        R"(["\u12"])",
        R"(["\x"])",
        "[01]",
        "[1.]",
        "[.5]",
        "[-]",
        "[1e]",
        "[1e+]",
        "[+1]",
        "[0x1]",
        "[tru]",
        "[nulll]",
        "[True]",
        "{\"a\" 1}",
        "{1:2}",
        "{\"a\":1,}",
        "[1 2]",
        "\"a\tb\"",
        "\xEF\xBB{}",
        "\xEF\xBB\xBF\xEF\xBB\xBF{}",
        "[\"\xC3\"]",
        "[\"\xC0\x80\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\xE0\x80\x80\"]",
        "[\"\xFF\"]",
        "[\"\xF0\x9F\x98\x80\"]",
        "[\"\xE2\x82\xAC\"]",
        "[\"\xDF\xBF\"]",
        "[1]\x00",
        "{\"a\":1}}",
        "]",
        "[[[",
        "\"abc",
    };
    for (const char* text : texts) {
        ExpectReadAsJsonParseReadsIt(text);
    }
    ExpectReadAsJsonParseReadsIt(std::string("[\"a\0b\"]", 6));  // a raw NUL in a string
    ExpectReadAsJsonParseReadsIt(std::string("[1]\0", 4));       // a NUL ends the text
    ExpectReadAsJsonParseReadsIt(std::string("[1]\0]", 5));
    ExpectReadAsJsonParseReadsIt(std::string("[1\0]", 4));
}

// Where and why reading stops, for each kind: the offset of the end for a text that ended, of a
// token's first byte for one out of place, of the byte that spoils a string.
TEST(JsonReader, SaysWhereAndWhyItStopped) {
    using enum JsonStopKind;
    const struct {
        std::string text;
        JsonStopKind kind;
        size_t at;
    } cases[] = {
        {R"({"a":[1,"x"]})", None, 0},
        {std::string("[1]\0[", 5), None, 0},  // a NUL ends the text
        {R"({"a":"Ром)", TextEnded, 12},      // in a string
        {R"({"a":"x\)", TextEnded, 8},        // in an escape
        {R"(["\u12)", TextEnded, 6},
        {R"(["\ud800)", TextEnded, 8},  // before the second of a pair
        {"[\"\xD0", TextEnded, 3},      // in a character's bytes
        {R"({"a":1.)", TextEnded, 7},   // in a number
        {R"([-)", TextEnded, 2},
        {R"([1e+)", TextEnded, 4},
        {R"([tr)", TextEnded, 3},   // in a word
        {R"([1)", TextEnded, 2},    // in an array
        {R"({"a")", TextEnded, 4},  // in an object
        {R"({"a":)", TextEnded, 5},
        {"", TextEnded, 0},  // no value at all
        {" \n", TextEnded, 2},
        {"\xEF\xBB", TextEnded, 2},   // in a byte-order mark
        {R"([[1]"x)", TextEnded, 6},  // a token out of place, cut short itself
        {R"({"a":1}"ab)", TextEnded, 10},
        {R"([1 2.)", TextEnded, 5},
        {R"({"a":1}x)", Unexpected, 7},  // after a whole value
        {R"({"a":1}[)", Unexpected, 7},
        {R"({"a":1} "b")", Unexpected, 8},
        {R"([1 23])", Unexpected, 3},  // a token out of place
        {R"({"a" "b"})", Unexpected, 5},
        {R"([1,])", Unexpected, 3},
        {"<html>", Unexpected, 0},
        {"[tx]", Unexpected, 2},
        {"[1.x]", Unexpected, 3},
        {std::string("[1\0]", 4), Unexpected, 2},
        {"\xEF\xBB\xBF\xEF\xBB\xBF{}", Unexpected, 3},
        {R"(["\x"])", BadString, 3},  // bad escapes
        {R"(["\u12x4"])", BadString, 6},
        {R"(["\udc00"])", BadString, 7},
        {R"(["\ud800\u0041"])", BadString, 13},
        {R"(["\ud800x"])", BadString, 8},
        {"[\"a\tb\"]", BadString, 3},   // a control character
        {"[\"\xC3(\"]", BadString, 3},  // bad UTF-8
        {"[\"\xFF\"]", BadString, 2},
        {"[\"\xED\xA0\x80\"]", BadString, 3},
        {R"([1e999])", OutOfRange, 1},  // a number beyond a double
        {R"([0,-1e999,1e999])", OutOfRange, 3},
        {R"({"a":1e999,"b":[)", TextEnded, 16},  // and then cut off
        {R"([1e999 x])", Unexpected, 7},
        {std::string(600, '['), TooDeep, 512},
    };
    for (const auto& c : cases) {
        const QByteArray bytes(c.text.data(), qsizetype(c.text.size()));
        JsonStop stop;
        EXPECT_EQ(JsonDocument::Read(bytes, &stop).has_value(), c.kind == None) << c.text;
        EXPECT_EQ(stop.kind, c.kind) << c.text;
        EXPECT_EQ(stop.at, c.at) << c.text;
        const JsonStop checked = JsonDocument::Check(bytes);
        EXPECT_EQ(checked.kind, c.kind) << c.text;
        EXPECT_EQ(checked.at, c.at) << c.text;
        EXPECT_EQ(StopDiffersFromNlohmann(c.text, stop), "") << c.text;
    }
}

// Every cut, and seeded changes of bytes, of a real answer: each must be read or refused as
// nlohmann reads or refuses it.
TEST(JsonReader, DamagedAnswersAreReadOrRefusedAsJsonParseDoes) {
    const std::string answer = kCardAnswer;
    for (size_t length = 0; length <= answer.size(); ++length) {
        ExpectReadAsJsonParseReadsIt(answer.substr(0, length));
    }
    std::string bytes = "{}[]\",:\\u0123456789eE+-.tfn \x80\xBF\xC3\xED\xF0\x1F";
    bytes.push_back('\0');
    std::mt19937 random(20261215);
    for (int round = 0; round < 3000; ++round) {
        std::string text = answer;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < changes; ++k) {
            const size_t at = random() % text.size();
            const char byte = bytes[random() % bytes.size()];
            switch (random() % 3) {
                case 0:
                    text[at] = byte;
                    break;
                case 1:
                    text.insert(at, 1, byte);
                    break;
                default:
                    text.erase(at, 1);
                    break;
            }
        }
        ExpectReadAsJsonParseReadsIt(text);
        if (HasFailure()) {
            return;  // one broken case says enough
        }
    }
}

// Nesting up to the limit reads; deeper texts (a hostile answer 100,000 levels deep) are refused
// at once, since what works on a value afterwards goes down it recursively.
TEST(JsonReader, NestingUpToTheLimitReadsAndDeeperIsRefused) {
    const auto nested = [](size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    const auto read = ReadJson(nested(kMaxJsonDepth));
    ASSERT_TRUE(read.has_value());
    size_t levels = 0;
    for (const Json* value = &*read; value->is_array() && !value->empty(); value = &(*value)[0]) {
        ++levels;
    }
    EXPECT_EQ(levels, size_t(kMaxJsonDepth) - 1);  // the innermost list is empty
    EXPECT_FALSE(ReadJson(nested(kMaxJsonDepth + 1)).has_value());
    EXPECT_FALSE(ReadJson("{\"d\":[{\"Название\":" + nested(100000) + "}]}").has_value());
    EXPECT_FALSE(ReadJson(std::string(200000, '[')).has_value());
}

// An object with many members, repeated names among them, reads as nlohmann's parser reads it.
TEST(JsonReader, ManyMembersWithRepeatedNames) {
    std::string text = "{";
    for (int i = 0; i < 3000; ++i) {
        text += "\"k" + std::to_string(i % 1000) + "\":" + std::to_string(i) + ",";
    }
    text += "\"k0\":\"last\"}";
    const auto read = ReadJson(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(SameJson(*read, Json::parse(text)));
    EXPECT_EQ(read->size(), 1000u);
    EXPECT_EQ(read->begin().key(), "k0");
    EXPECT_EQ((*read)["k0"], "last");
    EXPECT_EQ((*read)["k999"], 2999);
    const auto document = JsonDocument::Read(QByteArray::fromStdString(text));
    EXPECT_EQ(document->Root().Size(), 1000u);
    EXPECT_EQ(document->Root().Member("k0")->StringValue(), "last");
    EXPECT_EQ(document->Root().CompactText(), Json::parse(text).dump());
}

// Readers on threads that come and go, many at once, as a run's workers are: each reads its
// answers whole, and the threads end cleanly (on Windows a thread-local room of an earlier reader
// crashed each thread as it ended; the reader keeps no state between texts now).
TEST(JsonReader, ThreadsThatComeAndGoReadTheirAnswersWhole) {
    const Json expected = Json::parse(kCardAnswer);
    for (int round = 0; round < 4; ++round) {
        std::vector<int> whole(8, 0);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < whole.size(); ++t) {
            threads.emplace_back([&whole, &expected, t] {
                for (int i = 0; i < 50; ++i) {
                    const auto read = ReadJson(kCardAnswer);
                    whole[t] += read.has_value() && SameJson(*read, expected) ? 1 : 0;
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(whole, std::vector<int>(whole.size(), 50)) << "round " << round;
    }
}

}  // namespace
}  // namespace orgvizor
