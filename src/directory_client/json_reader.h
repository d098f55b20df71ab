#pragma once

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace orgvizor {

// Answers keep their members' order, since some values are read back as JSON text.
using Json = nlohmann::ordered_json;

// Reads JSON text (UTF-8, an optional byte-order mark first) into the same value as
// Json::parse, with the same numbers (unsigned, signed or floating, as nlohmann tells them
// apart), the same member order (a repeated name keeps its first place and takes the last
// value) and the same texts refused: invalid UTF-8, control characters in strings, lone
// surrogates, numbers out of the double range, anything after the value (a NUL byte ends the
// text, as it does for nlohmann). Nothing when the text is not JSON. Numbers read the same in
// every locale (nlohmann's parser misreads decimals where the locale's decimal point is more
// than one byte long). Unlike nlohmann's parser, it refuses containers nested deeper than
// kMaxJsonDepth.
//
// Every answer of a run is read this way, so it is built for speed: strings are copied in runs
// of plain bytes rather than byte by byte, and each object gets its members in one go.
std::optional<Json> ReadJson(std::string_view text);

// The deepest nesting of containers that an answer may have. Deeper texts are refused: what
// works on the value afterwards (its text form among others) goes down it recursively.
inline constexpr int kMaxJsonDepth = 512;

// One pass over a text's brackets outside strings: how deep they go, whether all are closed, and
// whether the text ends inside a string. Far cheaper than parsing.
struct BracketPass {
    int depth = 0;  // opened minus closed at the end
    int deepest = 0;
    bool inString = false;
};

template <typename Char>
BracketPass PassBrackets(const Char* p, const Char* end) {
    BracketPass pass;
    while (p != end) {
        const auto c = static_cast<char32_t>(*p++);
        if (c == U'"') {
            // Most of an answer is string contents: run to the next quote or backslash.
            for (;;) {
                while (p != end && *p != Char('"') && *p != Char('\\')) {
                    ++p;
                }
                if (p == end || (*p == Char('\\') && end - p < 2)) {
                    pass.inString = true;
                    return pass;
                }
                if (*p == Char('"')) {
                    ++p;
                    break;
                }
                p += 2;  // a backslash and the character it escapes
            }
        } else if (c == U'{' || c == U'[') {
            pass.deepest = std::max(pass.deepest, ++pass.depth);
        } else if (c == U'}' || c == U']') {
            --pass.depth;
        }
    }
    return pass;
}

}  // namespace orgvizor
