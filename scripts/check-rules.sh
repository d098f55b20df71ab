#!/usr/bin/env bash
# Checks the house rules of docs/HACKING.md that a reader of a change could miss, in the C++
# files of src, tests, tools, bench and fuzz; changes nothing. Prints each breach as
# FILE:LINE: RULE: what is wrong, then how many, and fails if there is any.
# ROOT (first argument, default the repository) is the tree to check: the files git tracks
# there, or without git all the C++ files of those folders.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
  [ "$(git rev-parse --show-toplevel)" = "$(pwd -P)" ]; then
  mapfile -t files < <(git ls-files -- src tests tools bench fuzz |
    grep -E '\.(cpp|cc|cxx|h|hpp)$')
else
  mapfile -t files < <(find src tests tools bench fuzz -type f \
    \( -name '*.cpp' -o -name '*.cc' -o -name '*.cxx' -o -name '*.h' -o -name '*.hpp' \) \
    2>/dev/null | sort)
fi
exec python3 - "${files[@]}" <<'PY'
import os
import re
import sys

# The order of includes (docs/HACKING.md, "Where each concern lives"), lowest first: a module
# of src includes its own headers and those of the lines above its own; modules on one line
# stand side by side and neither includes the other.
MODULE_ORDER = """
platform
common
net
directory_client site_emails
harvest
window
app
"""
# src/platform is the bottom: each topic a header and a side for each system, which includes
# its own header and the system's, nothing of the program's, so that a side stays thin.


RANK = {}
LAYERS = [line.split() for line in MODULE_ORDER.split("\n") if line.strip()]
for rank, layer in enumerate(LAYERS):
    for module in layer:
        RANK[module] = rank
ORDER_TEXT = " <- ".join(", ".join(layer) for layer in LAYERS)

INCLUDE = re.compile(r"^\s*#\s*include\s*([\"<])([^\">]+)[\">]")
# Rule "upward-include": an engine that includes the window, or the network code the harvest,
# no longer builds or tests without it; src only (tests, tools and benchmarks take what they
# exercise from wherever it is).
def upward_include(path, line):
    match = INCLUDE.match(line)
    if not path.startswith("src/") or not match or match.group(1) != "\"":
        return None
    own = path.split("/")[1]
    target = match.group(2)
    if "/" not in target or target.startswith("."):
        return None  # a header of its own folder, or one for the rule "relative-include"
    other = target.split("/")[0]
    if other == own:
        return None
    if own == "platform":
        return "a side of src/platform includes its own header and the system's only, not " \
            + target
    if other not in RANK:
        return "src includes no header outside its modules: " + target
    if own not in RANK:
        return "src/" + own + " is not in the order of modules of this script"
    if RANK[other] > RANK[own]:
        return own + " is below " + other + " (" + ORDER_TEXT + "): " + target
    if RANK[other] == RANK[own]:
        return own + " and " + other + " stand side by side and include neither the other: " \
            + target
    return None

# Rule "relative-include": a path from the includer's folder breaks as soon as either file
# moves, and hides which module is reached; include by module ("common/...") or own folder.
RELATIVE = re.compile(r"^\s*#\s*include\s*[\"<]\.\.?/")
# An include without a folder names a file beside the includer: one that lives elsewhere is
# found only through the include path, and breaks when that changes.
PLAIN = re.compile(r"^\s*#\s*include\s*\"([^\"/]+)\"")
def relative_include(path, line):
    if RELATIVE.match(line):
        return "an include through \"../\" or \"./\"; name the module's folder instead"
    plain = PLAIN.match(line)
    if plain and not os.path.isfile(os.path.join(os.path.dirname(path), plain.group(1))):
        return "no " + plain.group(1) + " beside this file; name the folder it is in"
    return None

# Rule "system-if": what differs between Linux and Windows lives in src/platform, a side for
# each system, so the rest of the code says the same on both. Scope: src outside src/platform,
# tools, bench and fuzz; tests may ask, since what a test expects (a path with backslashes, the
# platform plugin it starts on) may itself be what differs between the systems.
SYSTEM_MACRO = re.compile(
    r"\b(_WIN32|_WIN64|WIN32|WIN64|__WIN32__|_WINDOWS|__MINGW32__|__MINGW64__|__CYGWIN__|"
    r"__linux__|__linux|linux|__gnu_linux__|__unix__|__unix|unix|__APPLE__|__MACH__|"
    r"__FreeBSD__|__NetBSD__|__OpenBSD__|__ANDROID__|_POSIX_VERSION|Q_OS_[A-Z0-9_]+)\b")
CONDITIONAL = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif|elifdef|elifndef)\b(.*)")
def system_if(path, line):
    if path.startswith("src/platform/") or path.startswith("tests/"):
        return None
    match = CONDITIONAL.match(line)
    if not match:
        return None
    macro = SYSTEM_MACRO.search(match.group(2))
    if macro:
        return "#" + match.group(1) + " on " + macro.group(1) + " outside src/platform; give " \
            "each system its side there"
    return None

# Rule "thread-local-destructor": with the Windows compilers' emulated TLS, a thread_local's
# destructor can run after its thread's storage is freed, and crash every thread that ends
# (the PCRE2 JIT stack did). A grep-level test: the type must be a built-in one or a pointer,
# or the file must hold static_assert(std::is_trivially_destructible_v<TYPE>) for that type.
THREAD_LOCAL = re.compile(r"\bthread_local\b(.*)")
BUILT_IN = re.compile(
    r"^(((un)?signed|bool|char|char8_t|char16_t|char32_t|wchar_t|short|int|long|float|double|"
    r"(std::)?u?int(_fast|_least)?\d+_t|(std::)?size_t|(std::)?ptrdiff_t|(std::)?u?intptr_t)\s*)+$")
SPECIFIERS = re.compile(r"\b(static|extern|inline|constinit|constexpr|const|volatile)\b")
def thread_local_type(rest):
    declaration = re.split(r"[{=;(\[]", rest, maxsplit=1)[0]
    declaration = SPECIFIERS.sub(" ", declaration).strip()
    name = re.search(r"[A-Za-z_]\w*$", declaration)
    if not name:
        return declaration
    return declaration[: name.start()].strip()

def thread_local_destructor(path, line, text):
    match = THREAD_LOCAL.search(line.split("//")[0])
    if not match:
        return None
    type_ = thread_local_type(match.group(1))
    if type_.endswith("*") or BUILT_IN.match(type_):
        return None
    asserted = re.compile(r"static_assert\s*\(\s*std::is_trivially_destructible_v\s*<\s*"
                          + re.escape(type_) + r"\s*>")
    if asserted.search(text):
        return None
    return "thread_local of \"" + (type_ or "?") + "\", which may have a destructor; make it a " \
        "built-in type or a pointer, or static_assert(std::is_trivially_destructible_v<" \
        + (type_ or "T") + ">) in this file"

# Rule "invoke-method": every hand-over to the window's thread goes through a ThreadMailbox
# (docs/threads.md), whose lock ThreadSanitizer sees; no grep can tell which thread an object
# lives on, so invokeMethod, queued connections and posted events belong to thread_mailbox.cpp.
# A call deferred on one's own thread is QTimer::singleShot on one's own object.
HAND_OVER = re.compile(r"\b(invokeMethod|QueuedConnection|BlockingQueuedConnection|postEvent)\b")
def invoke_method(path, line):
    if path == "src/window/thread_mailbox.cpp":
        return None
    match = HAND_OVER.search(line.split("//")[0])
    if match:
        return match.group(1) + " outside src/window/thread_mailbox.cpp; hand calls to another " \
            "thread through a ThreadMailbox"
    return None

# Rule "strerror": a file error reaches the user through FileErrorMessage
# (src/common/file_error.h), in Russian whatever the locale; strerror's text is English or
# the locale's. (A library's own message, curl_easy_strerror and the like, is not this.)
STRERROR = re.compile(r"(?<![\w])(std::)?strerror(_r|_l)?\s*\(")
def strerror(path, line):
    if STRERROR.search(line.split("//")[0]):
        return "strerror; a file error's text is FileErrorMessage(errno, ...)"
    return None

LINE_RULES = [("upward-include", upward_include), ("relative-include", relative_include),
              ("system-if", system_if), ("invoke-method", invoke_method),
              ("strerror", strerror)]

breaches = 0
paths = sys.argv[1:]
for path in paths:
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    for number, line in enumerate(text.split("\n"), 1):
        found = [(name, rule(path, line)) for name, rule in LINE_RULES]
        found.append(("thread-local-destructor", thread_local_destructor(path, line, text)))
        for name, message in found:
            if message is None:
                continue
            print(f"{path}:{number}: {name}: {message}")
            breaches += 1
breach = "breach" if breaches == 1 else "breaches"
print(f"{breaches} {breach} of the house rules in {len(paths)} C++ files")
sys.exit(1 if breaches else 0)
PY
