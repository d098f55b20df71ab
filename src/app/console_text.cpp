#include "app/console_text.h"

#include "common/text_codec.h"
#include "platform/code_pages.h"
#include "platform/console_text.h"

namespace orgvizor {
namespace {

// The way of every stream that is no Windows console: the bytes of the console's code page, when
// the process has a console, else of the ANSI code page.
bool WriteCodePageBytes(std::FILE* stream, const QString& text) {
    static const QByteArray kConsoleCodePage = [] {
        const QByteArray name = ConsoleCodePageName();
        return !name.isEmpty() && (IsUtf8Name(name) || CodePageKnown(name)) ? name : QByteArray();
    }();
    const QByteArray bytes =
        kConsoleCodePage.isEmpty() ? EncodeAnsi(text) : EncodeCharset(text, kConsoleCodePage);
    const auto size = static_cast<size_t>(bytes.size());
    return std::fwrite(bytes.constData(), 1, size, stream) == size && std::fflush(stream) == 0;
}

}  // namespace

bool WriteText(std::FILE* stream, const QString& text) {
    if (const std::optional<bool> written = WriteToConsole(stream, text)) {
        return *written;
    }
    return WriteCodePageBytes(stream, text);
}

}  // namespace orgvizor
