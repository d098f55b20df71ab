#!/usr/bin/env bash
# Checks that the C++ files under src, tests, tools, bench and fuzz are as .clang-format makes
# them; changes nothing. Lists each file that differs, then how many, and fails if any does.
# FILES (paths separated by blanks) checks only those. CLANG_FORMAT picks the program.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "$clang_format not found (Debian package clang-format)" >&2
  exit 2
fi
if [ -n "${FILES:-}" ]; then
  # shellcheck disable=SC2206 # the paths are words
  files=($FILES)
else
  # The files git tracks, so that build folders and corpora stay out; without git (a copy of
  # the tree), the files of those folders.
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- src tests tools bench fuzz |
      grep -E '\.(cpp|cc|cxx|h|hpp)$')
  else
    mapfile -t files < <(find src tests tools bench fuzz -type f \
      \( -name '*.cpp' -o -name '*.cc' -o -name '*.cxx' -o -name '*.h' -o -name '*.hpp' \) | sort)
  fi
fi
flagged=0
for file in "${files[@]}"; do
  if ! "$clang_format" --dry-run -Werror --style=file "$file" >/dev/null 2>&1; then
    echo "$file"
    flagged=$((flagged + 1))
  fi
done
echo "$flagged of ${#files[@]} C++ files differ from .clang-format"
[ "$flagged" -eq 0 ]
