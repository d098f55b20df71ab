// UseParentConsole (platform/parent_console.h) on Windows: a window program's standard handles
// are empty unless the caller redirected them. Once attached to the caller's console
// (AttachConsole(ATTACH_PARENT_PROCESS)), the empty ones are reopened on it (CONOUT$), where
// platform/console_text.h then writes UTF-16.

#include <windows.h>

#include <cstdio>

#include "platform/parent_console.h"

namespace orgvizor {
namespace {

bool Given(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

void UseParentConsole() {
    const bool output = Given(STD_OUTPUT_HANDLE);
    const bool error = Given(STD_ERROR_HANDLE);
    if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (!output) {
        std::freopen("CONOUT$", "w", stdout);
    }
    if (!error) {
        std::freopen("CONOUT$", "w", stderr);
    }
}

}  // namespace orgvizor
