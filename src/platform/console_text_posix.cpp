// The programs' text of app/console_text.h on Linux: a terminal takes the locale's bytes.

#include "app/console_text.h"

namespace orgvizor {

bool WriteText(std::FILE* stream, const QString& text) {
    return WriteAnsiBytes(stream, text);
}

}  // namespace orgvizor
