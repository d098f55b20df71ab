#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite twice: once as built for use,
# once with AddressSanitizer and UndefinedBehaviorSanitizer. Each build's suite runs under two
# locales: C.UTF-8, and ru_RU.UTF-8 as on the users' desktops (decimal comma, Russian dates).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
locales=(C.UTF-8 ru_RU.UTF-8)

run_suite() {  # BUILD_DIR [ENV...]
  local dir=$1
  shift
  for locale in "${locales[@]}"; do
    echo "== $dir under $locale"
    (cd "$dir" && env LC_ALL="$locale" LANG="$locale" "$@" ctest --output-on-failure -j "$jobs")
  done
}

scripts/build.sh build
run_suite build

scripts/build.sh build-asan -DORGVIZOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
run_suite build-asan ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
