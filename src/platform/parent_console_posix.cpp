// UseParentConsole (platform/parent_console.h) on Linux: a program's standard output and error
// are the terminal's, or what the caller made them, already.

#include "platform/parent_console.h"

namespace orgvizor {

void UseParentConsole() {}

}  // namespace orgvizor
