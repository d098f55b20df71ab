#pragma once

// Where nlohmann's parser stops on a text, held against where the program's reader says it
// stopped (JsonStop): the tests' and the fuzz target's reference, not the product's.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "directory_client/json_reader.h"

namespace orgvizor {

// What nlohmann's parser reported: nothing (the text is JSON), or its error's position (one past
// the byte that showed the fault; past the end when the text ended), the token last read and
// the error's kind.
struct NlohmannStop {
    bool whole = true;
    size_t position = 0;
    std::string lastToken;  // control characters written as <U+XXXX>
    int id = 0;             // 101 a syntax error, 406 a number out of range
    bool lexical = false;   // found inside a token, not by the token's place
    bool inString = false;  // a string's fault
};

class NlohmannStopFinder {
  public:
    using Json = nlohmann::ordered_json;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(std::string&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error) {
        stop.whole = false;
        stop.position = position;
        stop.lastToken = lastToken;
        stop.id = error.id;
        // "... syntax error while parsing value - " and what the lexer said ("invalid ...") or
        // the parser ("unexpected ..."), then the text of the token, which may hold anything.
        std::string_view what = error.what();
        const size_t said = what.find(" - ");
        what = said == std::string_view::npos ? std::string_view() : what.substr(said + 3);
        stop.lexical = what.starts_with("invalid ");
        stop.inString = what.starts_with("invalid string");
        return false;
    }
    NlohmannStop stop;
};

inline NlohmannStop NlohmannStopOf(std::string_view text) {
    NlohmannStopFinder finder;
    NlohmannStopFinder::Json::sax_parse(text.begin(), text.end(), &finder);
    return finder.stop;
}

// Where the token that nlohmann's parser read last begins, when it read it whole. Its lexer
// starts its record of a token's text afresh for strings and numbers only: a word or a
// structural byte (a NUL among them, which ends the text) is told by its last byte.
inline size_t TokenStart(std::string_view text, const NlohmannStop& stop) {
    const size_t last = stop.position - 1;
    switch (text[last]) {
        case 'e':
            return last + 1 - (last >= 4 && text.substr(last - 4, 5) == "false" ? 5 : 4);
        case 'l':
            return last + 1 - 4;
        case '"':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return stop.position - stop.lastToken.size();
        default:
            return last;
    }
}

// Empty when the reader's stop is where and why nlohmann's parser stops, else what differs. A
// text too deep for the reader is not compared: nlohmann's parser has no such limit. A number
// out of range ends nlohmann's parsing, while the reader reads on: it stops at that number or
// after it.
inline std::string StopDiffersFromNlohmann(std::string_view text, const JsonStop& stop) {
    if (stop.kind == JsonStopKind::TooDeep) {
        return {};
    }
    const NlohmannStop expected = NlohmannStopOf(text);
    const auto describe = [&](const char* what) {
        return std::string(what) + ": reader kind " + std::to_string(int(stop.kind)) + " at " +
               std::to_string(stop.at) + ", nlohmann error " + std::to_string(expected.id) +
               " at " + std::to_string(expected.position) + " after '" + expected.lastToken + "'";
    };
    if (expected.whole) {
        return stop.kind == JsonStopKind::None ? std::string() : describe("whole JSON refused");
    }
    if (stop.kind == JsonStopKind::None) {
        return describe("refused JSON taken");
    }
    if (expected.id == 406) {
        const size_t tokenStart = TokenStart(text, expected);
        const bool atOrAfter = (stop.kind == JsonStopKind::OutOfRange && stop.at == tokenStart) ||
                               (stop.kind != JsonStopKind::OutOfRange && stop.at > tokenStart);
        return atOrAfter ? std::string() : describe("a number out of range");
    }
    if (expected.position > text.size()) {
        const bool ended = stop.kind == JsonStopKind::TextEnded && stop.at == text.size();
        return ended ? std::string() : describe("the text ended");
    }
    if (stop.kind == JsonStopKind::TextEnded) {
        return describe("cut off before the end");
    }
    if (expected.lexical) {
        const JsonStopKind kind =
            expected.inString ? JsonStopKind::BadString : JsonStopKind::Unexpected;
        return stop.kind == kind && stop.at + 1 == expected.position
                   ? std::string()
                   : describe("a fault inside a token");
    }
    return stop.kind == JsonStopKind::Unexpected && stop.at == TokenStart(text, expected)
               ? std::string()
               : describe("a token out of place");
}

}  // namespace orgvizor
