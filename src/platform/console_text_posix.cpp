// The console of platform/console_text.h on Linux: a terminal takes the locale's bytes, as a pipe
// or a file does.

#include "platform/console_text.h"

namespace orgvizor {

std::optional<bool> WriteToConsole(std::FILE*, const QString&) {
    return std::nullopt;
}

QByteArray ConsoleCodePageName() {
    return {};  // a terminal, a pipe and a file take the locale's bytes alike
}

}  // namespace orgvizor
