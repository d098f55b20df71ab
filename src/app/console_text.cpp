#include "app/console_text.h"

#include "common/text_codec.h"

namespace orgvizor {

bool WriteAnsiBytes(std::FILE* stream, const QString& text) {
    const QByteArray bytes = EncodeAnsi(text);
    const auto size = static_cast<size_t>(bytes.size());
    return std::fwrite(bytes.constData(), 1, size, stream) == size && std::fflush(stream) == 0;
}

}  // namespace orgvizor
