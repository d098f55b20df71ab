#pragma once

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
// than one byte long).
//
// Every answer of a run is read this way, so it is built for speed: strings are copied in runs
// of plain bytes rather than byte by byte, and each object gets its members in one go.
std::optional<Json> ReadJson(std::string_view text);

}  // namespace orgvizor
