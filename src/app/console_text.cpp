#include "app/console_text.h"

#include "common/text_codec.h"
#include "platform/console_text.h"

namespace orgvizor {
namespace {

// The way of every stream that is no Windows console: the ANSI code page's bytes.
bool WriteAnsiBytes(std::FILE* stream, const QString& text) {
    const QByteArray bytes = EncodeAnsi(text);
    const auto size = static_cast<size_t>(bytes.size());
    return std::fwrite(bytes.constData(), 1, size, stream) == size && std::fflush(stream) == 0;
}

}  // namespace

bool WriteText(std::FILE* stream, const QString& text) {
    if (const std::optional<bool> written = WriteToConsole(stream, text)) {
        return *written;
    }
    return WriteAnsiBytes(stream, text);
}

}  // namespace orgvizor
