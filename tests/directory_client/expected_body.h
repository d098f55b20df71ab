// The request bodies as tools/standin/request_bodies.txt writes them, by hand and apart from the
// body builders, filled with values that the tests give as JSON text.
#pragma once

#include <QString>
#include <string_view>

#include "standin/body_templates.h"

namespace orgvizor {

// Fails the test (by a thrown exception) when the file cannot be read or the values do not fit
// the body exactly.
QString ExpectedBody(std::string_view name, const standin::BodyValues& values);

}  // namespace orgvizor
