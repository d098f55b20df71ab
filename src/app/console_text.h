#pragma once

// The programs' text on standard output and standard error. A Windows console is given the text
// itself (UTF-16), so it shows every letter whatever its code page (866, 1251 or UTF-8); anything
// else (a terminal on Linux, a pipe, a file) gets the text's bytes: on Windows, in the output
// code page of the console the program runs in (what `more` there reads), in the ANSI code page
// (the bytes the log file holds) without a console and on Linux. The console is the system's, in
// platform/console_text.h.

#include <QString>
#include <cstdio>

namespace orgvizor {

// Writes the whole text and flushes the stream. False when the stream fails (its reader gone).
bool WriteText(std::FILE* stream, const QString& text);

}  // namespace orgvizor
