#pragma once

// The system's console (src/platform/console_text_*.cpp): a Windows console takes UTF-16, which
// needs no code page; nothing else is a console of that kind. app/console_text.h writes the
// programs' text through it.

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <optional>

namespace orgvizor {

// Writes the whole text to the console behind the stream and whether that went well; nothing
// when the stream is no such console (a terminal on Linux, a pipe, a file), whose text is then
// still to be written.
std::optional<bool> WriteToConsole(std::FILE* stream, const QString& text);

// The character set of the console the process is attached to (its output code page, as
// code_pages.h names it), for the text that is written past it into a pipe or a file: what
// `more` or `findstr` in that console read it in. Empty when the process has no console.
QByteArray ConsoleCodePageName();

}  // namespace orgvizor
