#!/usr/bin/env bash
# Configures and builds Orgvizor into BUILD_DIR (default: build) as developers and the tests need
# it: tests, the stand-in service, benchmarks, fuzz replays, warnings as errors. Extra arguments
# go to CMake after these, so they may turn any of them off again. BUILD_TARGETS (targets
# separated by blanks) builds only those.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true
cmake -S . -B "$build_dir" -G Ninja -DBUILD_TESTING=ON -DORGVIZOR_STANDIN=ON \
  -DORGVIZOR_BENCHMARKS=ON -DORGVIZOR_FUZZ_REPLAY=ON -DORGVIZOR_WERROR=ON "$@" >/dev/null
# shellcheck disable=SC2086 # the targets are words
cmake --build "$build_dir" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
