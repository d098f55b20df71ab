#pragma once

#include <cstring>

#include "directory_client/json_reader.h"

namespace orgvizor {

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
