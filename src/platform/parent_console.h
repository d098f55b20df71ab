#pragma once

// A window program started from a console prints there (src/platform/parent_console_*.cpp): on
// Windows a window program gets no console of its own, so its standard output and error lead
// nowhere unless the caller gave it a pipe or a file; on Linux they are the terminal already.

namespace orgvizor {

// Joins the console of the process that started this one, if it has one, and leads standard
// output and error there where the caller gave none; streams the caller gave (a pipe, a file)
// stay as they are. Called before anything is printed.
void UseParentConsole();

}  // namespace orgvizor
