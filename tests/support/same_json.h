#pragma once

#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "directory_client/json_reader.h"

namespace orgvizor {

// nlohmann's tree with members in their order: the reference the reader is held against.
using Json = nlohmann::ordered_json;

// A read value as nlohmann's tree: members in their first place with their last value, as
// nlohmann's parser places a repeated name.
inline Json ToJson(JsonValue value) {
    switch (value.Kind()) {
        case JsonKind::Null:
            return Json();
        case JsonKind::False:
            return Json(false);
        case JsonKind::True:
            return Json(true);
        case JsonKind::String:
            return Json(value.StringValue());
        case JsonKind::Unsigned:
            return Json(static_cast<Json::number_unsigned_t>(value.UnsignedValue()));
        case JsonKind::Integer:
            return Json(static_cast<Json::number_integer_t>(value.IntegerValue()));
        case JsonKind::Float:
            return Json(static_cast<Json::number_float_t>(value.FloatValue()));
        case JsonKind::Array: {
            Json array = Json::array();
            for (const JsonValue element : value.Items()) {
                array.push_back(ToJson(element));
            }
            return array;
        }
        case JsonKind::Object: {
            Json object = Json::object();
            value.ForEachMember(
                [&](const std::string& name, JsonValue member) { object[name] = ToJson(member); });
            return object;
        }
    }
    return Json();
}

// The reader's value of a text as nlohmann's tree, or nothing when the reader refuses it.
inline std::optional<Json> ReadJson(std::string_view text) {
    const auto document =
        JsonDocument::Read(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    if (!document) {
        return std::nullopt;
    }
    return ToJson(document->Root());
}

// Equal values of the same kinds throughout, members in the same order: Json's own == takes 1,
// 1u and 1.0 for equal and ignores the order of members.
inline bool SameJson(const Json& a, const Json& b) {
    if (a.type() != b.type()) {
        return false;
    }
    switch (a.type()) {
        case Json::value_t::object: {
            if (a.size() != b.size()) {
                return false;
            }
            auto j = b.begin();
            for (auto i = a.begin(); i != a.end(); ++i, ++j) {
                if (i.key() != j.key() || !SameJson(i.value(), j.value())) {
                    return false;
                }
            }
            return true;
        }
        case Json::value_t::array:
            if (a.size() != b.size()) {
                return false;
            }
            for (size_t k = 0; k < a.size(); ++k) {
                if (!SameJson(a[k], b[k])) {
                    return false;
                }
            }
            return true;
        case Json::value_t::number_float: {
            const double x = a.get<double>();
            const double y = b.get<double>();
            return std::memcmp(&x, &y, sizeof x) == 0;  // -0.0 and 0.0 apart
        }
        default:
            return a == b;
    }
}

}  // namespace orgvizor
