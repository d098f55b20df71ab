/*
 * The template file is read on the first call, and later calls fill from that copy.
 */
#include "expected_body.h"

namespace orgvizor {

QString ExpectedBody(std::string_view name, const standin::BodyValues& values) {
    static const standin::BodyTemplates bodies =
        standin::BodyTemplates::Read(ORGVIZOR_REQUEST_BODIES);
    return QString::fromStdString(bodies.Fill(name, values));
}

}  // namespace orgvizor
