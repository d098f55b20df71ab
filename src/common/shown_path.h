#pragma once

#include <QString>

namespace orgvizor {

// A path as the user's system writes it, for every text that shows one (log lines, messages,
// the status line, what the programs print): with backslashes on Windows, where the programs
// keep Qt's forward slashes inside; unchanged on Linux.
QString ShownPath(const QString& path);

}  // namespace orgvizor
