#!/usr/bin/env bash
# Builds the Debian package of Orgvizor from the sources and prints its path:
#   scripts/package.sh [OUT_DIR]          (default: the current folder)
# The product alone (no tests, stand-in or benchmarks) is built in a fresh build folder with
# Debian's build flags, for the prefix /usr, and packed by `cpack -G DEB`. Build output goes to
# standard error; standard output gets only the package's path.
# ORGVIZOR_PACKAGE_BUILD_DIR names a build folder to use and keep instead of a temporary one
# (the package test builds there each time, so that a later run only rebuilds what changed).
set -euo pipefail
out=${1:-.}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2

build=${ORGVIZOR_PACKAGE_BUILD_DIR:-}
if [ -z "$build" ]; then
  build=$(mktemp -d "${TMPDIR:-/tmp}/orgvizor-package.XXXXXX")
  trap 'rm -rf "$build"' EXIT
fi

# Debian's hardening (fortified functions, read-only relocations, bind now), as a Debian
# package of its own would be built; the flags apply when the build folder is configured.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DORGVIZOR_STANDIN=OFF -DORGVIZOR_BENCHMARKS=OFF \
  -DORGVIZOR_FUZZ_REPLAY=OFF -DORGVIZOR_GUI=ON >&2
cmake --build "$build" --parallel "$(nproc)" >&2

rm -f "$build"/orgvizor_*.deb
(cd "$build" && cpack -G DEB) >&2
shopt -s nullglob
packages=("$build"/orgvizor_*.deb)
if [ ${#packages[@]} -ne 1 ]; then
  echo "package: cpack made ${#packages[@]} packages, expected one" >&2
  exit 1
fi
mv -f "${packages[0]}" "$out/"
echo "$out/$(basename "${packages[0]}")"
