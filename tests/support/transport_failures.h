#pragma once

// The kind of failure a request ends with, for the tests whose point is what made it fail: the
// error's text is libcurl's wording, which is not the client's to keep.

#include <functional>
#include <optional>
#include <ostream>

#include "net/http_client.h"

namespace orgvizor {

inline const char* TransportFailureName(TransportFailure kind) {
    switch (kind) {
        case TransportFailure::BadAddress:
            return "BadAddress";
        case TransportFailure::RefusedScheme:
            return "RefusedScheme";
        case TransportFailure::HostNotFound:
            return "HostNotFound";
        case TransportFailure::ConnectFailed:
            return "ConnectFailed";
        case TransportFailure::TlsRefused:
            return "TlsRefused";
        case TransportFailure::TimedOut:
            return "TimedOut";
        case TransportFailure::TooManyRedirects:
            return "TooManyRedirects";
        case TransportFailure::ProxyRefused:
            return "ProxyRefused";
        case TransportFailure::BodyTooLarge:
            return "BodyTooLarge";
        case TransportFailure::Aborted:
            return "Aborted";
        case TransportFailure::Other:
            return "Other";
    }
    return "unknown";
}

// Names the kinds in gtest's messages.
inline void PrintTo(TransportFailure kind, std::ostream* out) {
    *out << TransportFailureName(kind);
}

namespace testing {

// The kind of transport failure `request` ends with; nothing when it brings an answer. Any other
// error goes on to the test.
inline std::optional<TransportFailure> TransportFailureOf(const std::function<void()>& request) {
    try {
        request();
    } catch (const HttpTransportError& e) {
        return e.kind();
    }
    return std::nullopt;
}

}  // namespace testing
}  // namespace orgvizor
