// The console of platform/console_text.h on Windows: it gets UTF-16 through WriteConsoleW, which
// needs no code page. A pipe or a file is no console: it gets the bytes of the console's output
// code page (866 on a Russian desktop, UTF-8 after `chcp 65001`) when the process has a console,
// else the ANSI code page's, through the C runtime (whose text mode ends the lines with CR LF, as
// the log file's).

#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/console_text.h"

namespace orgvizor {
namespace {

// The console behind the stream, or nothing when the stream is a pipe, a file or closed.
HANDLE ConsoleOf(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) {
        return nullptr;
    }
    return handle;
}

}  // namespace

std::optional<bool> WriteToConsole(std::FILE* stream, const QString& text) {
    const HANDLE console = ConsoleOf(stream);
    if (console == nullptr) {
        return std::nullopt;
    }
    std::fflush(stream);  // what the C runtime still holds comes first
    const auto* units = reinterpret_cast<const wchar_t*>(text.utf16());
    constexpr qsizetype kChunk = 16384;  // consoles of older Windows take 64 KiB a call at most
    for (qsizetype done = 0; done < text.size();) {
        qsizetype size = std::min(text.size() - done, kChunk);
        if (done + size < text.size() && text.at(done + size - 1).isHighSurrogate()) {
            --size;  // a letter's two halves go together
        }
        DWORD written = 0;
        if (!WriteConsoleW(console, units + done, static_cast<DWORD>(size), &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

QByteArray ConsoleCodePageName() {
    const UINT page = GetConsoleOutputCP();  // 0 without a console
    if (page == 0) {
        return {};
    }
    if (page == CP_UTF8) {
        return "UTF-8";
    }
    return (page >= 1250 && page <= 1258 ? QByteArray("windows-") : QByteArray("CP")) +
           QByteArray::number(page);
}

}  // namespace orgvizor
