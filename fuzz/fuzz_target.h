#pragma once

// What every fuzz target provides, and the checks they share. A target is built either with
// libFuzzer (cmake -DORGVIZOR_FUZZ=ON, clang) or with replay_main.cpp, which feeds it the files
// of its corpus so that the normal test run keeps every corpus entry as a regression test.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace orgvizor::fuzz {

// Ends the process with a message when an invariant does not hold, so that libFuzzer keeps the
// input and the replay test fails.
inline void Require(bool holds, const char* what, const QString& detail = QString()) {
    if (!holds) {
        std::fprintf(stderr, "invariant violated: %s\n%s\n", what, detail.toUtf8().constData());
        std::abort();
    }
}

inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Splits the input at its first byte: the byte chooses a variant, the rest is the payload.
struct Selected {
    unsigned choice = 0;
    QByteArray payload;
};

inline Selected Select(const uint8_t* data, size_t size, unsigned variants) {
    if (size == 0) {
        return {};
    }
    return {data[0] % variants, Bytes(data + 1, size - 1)};
}

}  // namespace orgvizor::fuzz
