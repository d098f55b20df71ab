#pragma once

// The text of the Error an action throws, for tests that read whole messages.

#include <QString>
#include <functional>

#include "common/error.h"

namespace orgvizor::testing {

inline QString ThrownErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

}  // namespace orgvizor::testing
