#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite twice: once as built for use,
# once with AddressSanitizer and UndefinedBehaviorSanitizer. Each build's suite runs under two
# locales: C.UTF-8, and ru_RU.UTF-8 as on the users' desktops (decimal comma, Russian dates).
# Then the suites that run threads run once more under ThreadSanitizer.
# The Windows part runs beside them: scripts/windows.sh builds (the first time also the Windows
# libraries, the longest step) in the background at a low priority, taking the processors
# the Linux passes leave idle while their tests wait on timers and the stand-in; at the end its
# packages are checked under Wine (scripts/windows-package-test.sh), and so are the suites that
# scripts/wine-tests.sh runs there. A failure of any part fails the script.
# Run as root (as CI does), the ru_RU.UTF-8 pass runs as an ordinary user, as the users run:
# files root could read anyway then really are unreadable.
set -euo pipefail
cd "$(dirname "$0")/.."
script_started=$(date +%s)
scripts/install-deps.sh
jobs=$(nproc)
echo "== formatting (.clang-format)"
scripts/check-format.sh
echo "== the house rules (docs/HACKING.md)"
scripts/check-rules-test.sh
scripts/check-rules.sh

windows_packages=build-win-packages
windows_log=$PWD/$windows_packages/windows.log
mkdir -p "$windows_packages"
windows_started=$(date +%s)
# A process group of its own, so that an early end of this script ends the whole build with it.
setsid nice -n 10 scripts/windows.sh "$windows_packages" >"$windows_log" 2>&1 &
windows_build=$!
trap 'kill -- -"$windows_build" 2>/dev/null || true' EXIT
echo "== the Windows build runs in the background (log: $windows_log)"
test_user=orgvizor-test

as_user() {  # BUILD_DIR: the command prefix that runs a suite as the users would
  if [ "$(id -u)" != 0 ]; then
    return
  fi
  if ! id "$test_user" >/dev/null 2>&1; then
    useradd --create-home --shell /usr/sbin/nologin "$test_user"
  fi
  chown -R "$test_user:" "$1"
  echo runuser -u "$test_user" -- env HOME="$(getent passwd "$test_user" | cut -d: -f6)"
}

run_suite() {  # BUILD_DIR [ENV...]
  local dir=$1
  shift
  echo "== $dir under C.UTF-8"
  (cd "$dir" && env LC_ALL=C.UTF-8 LANG=C.UTF-8 "$@" ctest --output-on-failure -j "$jobs")
  local prefix
  prefix=$(as_user "$dir")
  echo "== $dir under ru_RU.UTF-8${prefix:+ as $test_user}"
  # shellcheck disable=SC2086 # the prefix is words
  (cd "$dir" && $prefix env LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 "$@" \
    ctest --output-on-failure -j "$jobs")
}

scripts/build.sh build
run_suite build

scripts/build.sh build-asan -DORGVIZOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
run_suite build-asan ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

# ThreadSanitizer: only the suites whose code runs on several threads (the crawl workers, runs
# with parallel site visits, the window's log feeder, mailbox and workbook opener, the window's
# runs), so only their programs are built; a race is a failure (halt_on_error), and one locale
# is enough. Qt is not built with the sanitizer: the engine's suites need no suppression
# (scripts/tsan.supp), the window's suites ignore Qt's own calls into the sanitizer
# (scripts/tsan-window.supp says why that is sound) and run on Qt's own event dispatcher
# (QT_NO_GLIB), whose wake-ups the sanitizer then cannot take for a hand-over either.
BUILD_TARGETS="site_emails_tests site_emails_run_tests window_tests window_run_tests orgvizor orgvizor-standin" \
  scripts/build.sh build-tsan -DORGVIZOR_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== build-tsan (threaded suites) under C.UTF-8"
(cd build-tsan && env LC_ALL=C.UTF-8 LANG=C.UTF-8 \
  TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/../scripts/tsan.supp" \
  ctest --output-on-failure -j "$jobs" -R '^(CrawlWorkers|ParallelSites)\.')
(cd build-tsan && env LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_NO_GLIB=1 \
  TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/../scripts/tsan-window.supp" \
  ctest --output-on-failure -j "$jobs" \
  -R '^(LogFeederTest|ThreadMailbox|WindowWorkbookOpener|WindowRun)\.')

echo "== the Windows build (started with the Linux passes)"
# Its first run builds Qt and the other Windows libraries: minutes on a machine of many
# processors (about 10 here with 15), over an hour on one of two. CI allows this command 90
# minutes in all, so the Windows part waits until ORGVIZOR_WINDOWS_BUILD_MINUTES (default 60)
# after this script's start; a build not done by then is ended, and the Windows checks are left
# out of this run with a line that says so (on an ordinary machine, the next run has the cache).
windows_minutes=${ORGVIZOR_WINDOWS_BUILD_MINUTES:-60}
windows_deadline=$((script_started + 60 * windows_minutes))
while kill -0 "$windows_build" 2>/dev/null && [ "$(date +%s)" -lt "$windows_deadline" ]; do
  sleep 5
done
if kill -0 "$windows_build" 2>/dev/null; then
  kill -- -"$windows_build" 2>/dev/null || true
  wait "$windows_build" 2>/dev/null || true
  trap - EXIT
  grep '^windows.sh: ' "$windows_log" || true
  echo "LEFT OUT: the Windows build was not done $windows_minutes minutes" \
    "after the start ($jobs processors here); its packages and the suites under Wine were not" \
    "checked in this run"
  exit 0
fi
windows_status=0
wait "$windows_build" || windows_status=$?
trap - EXIT
grep '^windows.sh: ' "$windows_log" || true
echo "the Windows build ended with status $windows_status after $(($(date +%s) - windows_started)) s"
if [ "$windows_status" != 0 ]; then
  tail -n 40 "$windows_log"
  exit 1
fi
echo "== the Windows packages under Wine"
scripts/windows-package-test.sh "$windows_packages"
if [ -x scripts/wine-tests.sh ]; then
  echo "== the suites under Wine"
  scripts/wine-tests.sh
fi
