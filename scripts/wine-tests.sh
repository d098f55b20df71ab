#!/usr/bin/env bash
# Tests the Windows build under Wine:
#   scripts/wine-tests.sh [WINDOWS_BUILD_DIR]
# WINDOWS_BUILD_DIR (default: $ORGVIZOR_WINDOWS_BUILD, else build-win) is the build folder that
# scripts/windows.sh made; the Windows libraries are those its configuration names
# (ORGVIZOR_WINDOWS_PREFIX in its CMakeCache.txt, or that variable in the environment). The
# stand-in directory service is the Linux program of a Linux build: ORGVIZOR_LINUX_BUILD,
# default build (scripts/build.sh build).
#
# 1. The suites that run on Windows (ORGVIZOR_WINDOWS_SUITES in tests/CMakeLists.txt) are built
#    into the Windows build folder and run by CTest under Wine.
# 2. orgvizor-cli.exe answers --version and --help (the Linux program's, but for the documents
#    folder, "Документы\Orgvizor"), shows Russian text on the Windows console,
#    and runs the golden categories harvest
#    against the stand-in on loopback: the table byte for byte the expected one, the log the
#    Linux program's line for line (time stamps, folder and file numbers aside), the workbook
#    the Linux program's part for part, and what it printed what its log holds; then
#    again with the lists in windows-1251 in a folder "Мои документы/Сбор 2026", and with the
#    files in UTF-8 without a mark (as Notepad saves them); with cookies.txt and the running log
#    held by other programs (tools/file_holder); in a folder of 300 characters.
# Wine runs in a fresh prefix in a temporary folder, in the Russian locale (code page 1251, the
# decimal comma); ORGVIZOR_WINE_TESTS_KEEP=1 keeps that folder. Any failure ends the script with
# status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build_dir=$(realpath -m "${1:-${ORGVIZOR_WINDOWS_BUILD:-build-win}}")
linux_build=$(realpath -m "${ORGVIZOR_LINUX_BUILD:-build}")
triple=x86_64-w64-mingw32
jobs=${ORGVIZOR_WINDOWS_JOBS:-$(nproc)}

say() { printf 'wine-tests.sh: %s\n' "$*" >&2; }
fail() {
  say "FAILED: $*"
  exit 1
}

[ -f "$build_dir/CMakeCache.txt" ] || fail "$build_dir is no build folder: run scripts/windows.sh"
prefix=${ORGVIZOR_WINDOWS_PREFIX:-$(sed -n 's/^ORGVIZOR_WINDOWS_PREFIX:[A-Z]*=//p' \
  "$build_dir/CMakeCache.txt")}
[ -d "$prefix/bin" ] || fail "no Windows libraries in '$prefix'"
standin=$linux_build/tools/orgvizor-standin
linux_cli=$linux_build/src/app/orgvizor-cli
if [ ! -x "$standin" ] || [ ! -x "$linux_cli" ]; then
  fail "$linux_build has no stand-in or orgvizor-cli: run scripts/build.sh $linux_build"
fi

# shellcheck source=tools/standin-lib.sh
. "$repo/tools/standin-lib.sh"

# --- Wine: a prefix of our own, the Russian locale, the DLLs on its path ------------------------
work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
unset DISPLAY
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
xvfb=''
cleanup() {
  standin_stop
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  if [ -n "${ORGVIZOR_WINE_TESTS_KEEP:-}" ]; then
    say "kept $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

windows_path() { # a Linux path as Wine's drive Z: sees it
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}
dll_folders=("$prefix/bin"
  "$(dirname "$("$triple-g++-posix" -print-file-name=libstdc++-6.dll)")"
  "$(dirname "$("$triple-gcc-posix" -print-file-name=libwinpthread-1.dll)")")
winepath=''
for folder in "${dll_folders[@]}"; do
  winepath+="${winepath:+;}$(windows_path "$folder")"
done
export WINEPATH=$winepath

say "making the Wine prefix $WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p  # one server for all the programs below, ended at exit
wineboot --init >/dev/null 2>&1 || fail "wineboot could not make the Wine prefix"
# shellcheck source=scripts/wine-fonts.sh
. "$repo/scripts/wine-fonts.sh"
wine_install_tahoma || fail "Tahoma could not be installed into the Wine prefix"
# The suites' windows go to Wine's null graphics driver: a desktop without a display, where Qt's
# Windows platform, style and GDI's fonts are those of a Windows desktop. The window's own run
# (part 3) takes the X11 driver back.
graphics_key='HKCU\Software\Wine\Drivers'
# The suites' temporary folders are not in a "Temp" folder, as on Linux they are in /tmp: the
# window refuses to start from one (a program run from inside an archive).
mkdir -p "$work/tmp"
for variable in TEMP TMP; do
  wine reg add 'HKCU\Environment' /v "$variable" /d "$(windows_path "$work/tmp")" /f >/dev/null 2>&1 ||
    fail "$variable could not be set"
done
wine reg add "$graphics_key" /v Graphics /d null /f >/dev/null 2>&1 ||
  fail "the null graphics driver could not be chosen"

# --- 1. The suites ------------------------------------------------------------------------------
say "building the Windows suites in $build_dir"
cmake -S "$repo" -B "$build_dir" -DBUILD_TESTING=ON >/dev/null
cmake --build "$build_dir" -j "$jobs"
say "running the Windows suites under Wine"
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" || fail "a suite under Wine"

# --- 2. orgvizor-cli.exe ------------------------------------------------------------------------
cli=$build_dir/src/app/orgvizor-cli.exe
certs=$work/certs
"$repo/tools/make-test-certs.sh" "$certs" >/dev/null

say "orgvizor-cli.exe --version and --help"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
[ "$(wine "$cli" --version | tr -d '\r')" = "orgvizor-cli $version" ] || fail "--version"
wine "$cli" --help | tr -d '\r' | iconv -f CP1251 -t UTF-8 >"$work/help.txt"
# The Linux program's help, but for the documents folder as Windows users know it.
"$linux_cli" --help | sed 's|~/Documents/Orgvizor|Документы\\Orgvizor|' >"$work/help-linux.txt"
grep -qF 'Документы\Orgvizor' "$work/help-linux.txt" || fail "the Linux help names no ~/Documents"
cmp -s "$work/help.txt" "$work/help-linux.txt" || fail "--help differs from the Linux program's"

say "Russian text on the Windows console"
# The program's console on a terminal of its own: Wine's console draws with escape sequences.
on_console() { # PROGRAM...: what the console showed, as lines
  { timeout 60 script -qec "$(printf '%q ' "$@")" /dev/null || true; } |
    sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r'
}
[ "$(on_console wine "$cli" --version)" = "orgvizor-cli $version" ] ||
  fail "--version on the console"
missing=$(windows_path "$work/Нет такой папки")
shown=$(on_console wine "$cli" --dir "$missing")
[ "$shown" = "Папка не найдена: $missing\\" ] || fail "the console showed '$shown'"
# Past the console, into a file or a pipe, the text is in the console's code page (866 in the
# Russian locale), as `more` there reads it; without a console (above) in the ANSI code page.
# cmd.exe on the console makes the redirection, as a user does; the names have no blanks for it.
redirected=$work/redirected.txt
unnamed=$(windows_path "$work/Нет_папки")
on_console wine cmd /c "$(windows_path "$cli")" --dir "$unnamed" '>' "$(windows_path "$redirected")" \
  '2>&1' >/dev/null
[ "$(iconv -f CP866 -t UTF-8 "$redirected" | tr -d '\r')" = "Папка не найдена: $unnamed\\" ] ||
  fail "the program on the console wrote '$(iconv -f CP866 -t UTF-8 "$redirected")' into a file"

golden=$repo/tests/app/expected/categories.tab
service_data=$repo/tests/app/data/service.json

# PROGRAM... with the service's hosts those of the stand-in that runs, and CA_FILE's test CA.
to_standin() { (standin_export_env "$CA_FILE" && "$@"); }
# A categories run of the test folder's files in FOLDER with PROGRAM..., each against a stand-in
# of its own (its faults count attempts); the folder's path as the program is given it.
harvest() { # FOLDER PATH_GIVEN PROGRAM...
  local folder=$1 given=$2 status=0
  shift 2
  standin_start "$standin" "$certs" "$service_data" "$folder.standin" ||
    fail "the stand-in did not start"
  to_standin timeout 600 "$@" --dir "$given" --mode categories >"$folder.out" 2>"$folder.err" ||
    status=$?
  standin_stop
  [ "$status" = 0 ] || fail "$* exited with $status: $(tail -3 "$folder.err")"
}
only_file() { # PATTERN: the one file matching, or a failure
  local files
  mapfile -t files < <(compgen -G "$1")
  [ ${#files[@]} = 1 ] || fail "not one file $1: ${files[*]}"
  printf '%s' "${files[0]}"
}
# The log's lines without their time stamps, the working folder and the numbers of the files.
log_lines() { # LOG FOLDER_AS_PRINTED
  sed -e 's/^[0-9][0-9]\.[0-9][0-9]\.[0-9]\{4\} [0-9][0-9]:[0-9][0-9]:[0-9][0-9]//' \
    -e "s|$(printf '%s' "$2" | sed 's/[][\\.*^$|]/\\&/g')|FOLDER/|g" \
    -e 's/\(data\|log-\)[0-9]\+\./\1N./g' "$1"
}
# Every part of a workbook but its time of making, the sheet's name (the table's) made alike.
workbook_parts() { # WORKBOOK
  local part
  while read -r part; do
    [ "$part" = docProps/core.xml ] && continue
    printf '\n== %s\n' "$part"
    unzip -p "$1" "${part//\[/[[]}" </dev/null | sed 's/data[0-9]\+/dataN/g'
  done < <(unzip -Z1 "$1")
}

say "the golden harvest, by the Linux program and by orgvizor-cli.exe under Wine"
mkdir -p "$work/linux" "$work/windows"
cp "$repo"/tests/app/data/folder/* "$work/linux/"
cp "$repo"/tests/app/data/folder/* "$work/windows/"
CA_FILE=$certs/ca.pem harvest "$work/linux" "$work/linux" "$linux_cli"
CA_FILE=$(windows_path "$certs/ca.pem") harvest "$work/windows" "$(windows_path "$work/windows")" \
  wine "$cli"
linux_table=$(only_file "$work/linux/data*.tab")
windows_table=$(only_file "$work/windows/data*.tab")
cmp "$linux_table" "$golden" || fail "the Linux program's table is not the expected one"
cmp "$windows_table" "$golden" || fail "the Windows program's table is not the expected one"
linux_log=$(only_file "$work/linux/log-*.txt")
windows_log=$(only_file "$work/windows/log-*.txt")
# Logs are in the ANSI code page: the locale's UTF-8 on Linux, windows-1251 on a Russian
# Windows. The Windows program names its files as Windows writes paths, with backslashes.
windows_folder=$(windows_path "$work/windows")
iconv -f CP1251 -t UTF-8 "$windows_log" >"$work/windows-log.txt"
for line in ": Данные будут записываться в файл $windows_folder\\data" \
  ": Работа завершена, лог записан в $windows_folder\\log-"; do
  grep -qF "$line" "$work/windows-log.txt" || fail "no line '$line…' in the Windows program's log"
done
diff <(log_lines "$linux_log" "$work/linux/") \
  <(log_lines "$work/windows-log.txt" "$windows_folder\\") ||
  fail "the Windows program's log differs from the Linux program's"
cmp "$work/windows.out" "$windows_log" ||
  fail "what the Windows program printed is not what its log holds"
cmp <(workbook_parts "${linux_table%.tab}.xlsx") <(workbook_parts "${windows_table%.tab}.xlsx") ||
  fail "the Windows program's workbook differs from the Linux program's"
say "table of $(wc -l <"$windows_table") lines as expected, log of $(wc -l <"$windows_log") lines" \
  "as the Linux program's, workbook the same"

say "lists in windows-1251 in a folder with Cyrillic letters and blanks"
cyrillic="$work/Мои документы/Сбор 2026"
mkdir -p "$cyrillic"
for file in "$repo"/tests/app/data/folder/*; do
  sed '1s/^\xEF\xBB\xBF//' "$file" | iconv -f UTF-8 -t CP1251 >"$cyrillic/$(basename "$file")"
done
CA_FILE=$(windows_path "$certs/ca.pem") harvest "$cyrillic" "$(windows_path "$cyrillic")" \
  wine "$cli"
cmp "$(only_file "$cyrillic/data*.tab")" "$golden" ||
  fail "the table of the windows-1251 lists is not the expected one"
cyrillic_log=$(only_file "$cyrillic/log-*.txt")
iconv -f CP1251 -t UTF-8 "$cyrillic_log" >"$work/cyrillic-log.txt"
grep -q 'категории \[Охрана\]' "$work/cyrillic-log.txt" ||
  fail "the windows-1251 names are not in the log"
if grep -q '?' "$work/cyrillic-log.txt"; then fail "the log holds characters lost"; fi
only_file "${cyrillic}/data*.xlsx" >/dev/null
say "table as expected in $(windows_path "$cyrillic")"

say "the files in UTF-8 without a mark, as Notepad of Windows 10 and 11 saves them"
notepad="$work/Блокнот"
mkdir -p "$notepad"
for file in "$repo"/tests/app/data/folder/*; do
  sed '1s/^\xEF\xBB\xBF//' "$file" >"$notepad/$(basename "$file")"
done
grep -q 'Охрана' "$notepad/selection2.txt" || fail "no UTF-8 selection to test"
CA_FILE=$(windows_path "$certs/ca.pem") harvest "$notepad" "$(windows_path "$notepad")" \
  wine "$cli"
cmp "$(only_file "$notepad/data*.tab")" "$golden" ||
  fail "the table of the files in UTF-8 without a mark is not the expected one"
iconv -f CP1251 -t UTF-8 "$(only_file "$notepad/log-*.txt")" >"$work/notepad-log.txt"
if grep -q 'не найдены в списке' "$work/notepad-log.txt"; then
  fail "selection lines in UTF-8 without a mark match no entry"
fi
say "table as expected of the files in UTF-8 without a mark"

# A working folder whose path is longer than MAX_PATH: the workbook is made too, the library says
# nothing on the terminal, and its work leaves no folder behind.
deep="$work/deep"
while [ ${#deep} -lt 300 ]; do deep+=/$(printf 'п%.0s' $(seq 40)); done
say "a harvest in a folder of ${#deep} characters"
mkdir -p "$deep"
cp "$repo"/tests/app/data/folder/* "$deep/"
CA_FILE=$(windows_path "$certs/ca.pem") harvest "$deep" "$(windows_path "$deep")" wine "$cli"
cmp "$(only_file "$deep/data*.tab")" "$golden" || fail "the table in the deep folder is not the expected one"
only_file "$deep/data*.xlsx" >/dev/null
if grep -q 'ERROR' "$deep.err"; then fail "the library spoke on the terminal: $(cat "$deep.err")"; fi
! compgen -G "$deep/.data*" >/dev/null || fail "work of the workbook left in the deep folder"
! compgen -G "$work/tmp/orgvizor-*" >/dev/null || fail "work of the workbook left in the temporary folder"
say "the workbook made in a folder of ${#deep} characters, nothing left behind"

# Another program (a backup or sync program) holds cookies.txt: without sharing it cannot be
# read, so the run signs in; with read sharing it cannot be replaced, so the session is not
# saved. Either way the run goes on, and its log warns.
holder=$build_dir/tests/orgvizor-file-holder.exe
for sharing in none read; do
  say "cookies.txt held by another program, sharing: $sharing"
  held="$work/held-$sharing"
  mkdir -p "$held"
  cp "$repo"/tests/app/data/folder/* "$held/"
  cp "$work/windows/cookies.txt" "$held/cookies.txt"
  wine "$holder" "$(windows_path "$held/cookies.txt")" "$sharing" 600 >"$held.holder" 2>&1 &
  holder_pid=$!
  for _ in $(seq 100); do grep -qs held "$held.holder" && break; sleep 0.2; done
  grep -q held "$held.holder" || fail "the holder did not hold cookies.txt: $(cat "$held.holder")"
  CA_FILE=$(windows_path "$certs/ca.pem") harvest "$held" "$(windows_path "$held")" wine "$cli"
  kill "$holder_pid" 2>/dev/null || true
  wait "$holder_pid" 2>/dev/null || true
  cmp "$(only_file "$held/data*.tab")" "$golden" ||
    fail "the table with cookies.txt held ($sharing) is not the expected one"
  iconv -f CP1251 -t UTF-8 "$(only_file "$held/log-*.txt")" >"$held-log.txt"
  grep -q ': Предупреждение: Не удалось .*cookies.txt.*, сессия не сохранена' "$held-log.txt" ||
    fail "no warning of the session not saved with cookies.txt held ($sharing)"
  if [ "$sharing" = none ]; then
    grep -q ': Ошибка: Не удалось открыть файл .*cookies.txt' "$held-log.txt" ||
      fail "no line of cookies.txt that could not be read"
  fi
done
say "runs with cookies.txt held went on and signed in"

# A log viewer holds the running log, log-N.txt.part, with read and write sharing but not delete
# sharing, so that it cannot be renamed. Let go within a few seconds of the run's end, the rename
# is tried again and goes through; held on, the log stays under its temporary name, its last
# line says so, and the run ends as its harvest did. A pause of a second between requests gives
# the viewer time to take the file.
for release in soon never; do
  say "the running log held by a log viewer, let go: $release"
  held="$work/log-held-$release"
  mkdir -p "$held"
  cp "$repo"/tests/app/data/folder/* "$held/"
  sed -i 's/^Interval=0/Interval=1/' "$held/settings.ini"
  standin_start "$standin" "$certs" "$service_data" "$held.standin" ||
    fail "the stand-in did not start"
  (CA_FILE=$(windows_path "$certs/ca.pem") to_standin timeout 600 wine "$cli" \
    --dir "$(windows_path "$held")" --mode categories >"$held.out" 2>"$held.err"
    echo $? >"$held.status") &
  run=$!
  for _ in $(seq 300); do compgen -G "$held/log-*.txt.part" >/dev/null && break; sleep 0.1; done
  part=$(only_file "$held/log-*.txt.part")
  wine "$holder" "$(windows_path "$part")" readwrite 600 >"$held.holder" 2>&1 &
  holder_pid=$!
  for _ in $(seq 100); do grep -qs held "$held.holder" && break; sleep 0.2; done
  grep -q held "$held.holder" || fail "the holder did not hold the log: $(cat "$held.holder")"
  if [ "$release" = soon ]; then
    for _ in $(seq 600); do
      iconv -f CP1251 -t UTF-8 "$held.out" | grep -q 'Работа завершена' && break
      sleep 0.1
    done
    kill "$holder_pid" 2>/dev/null || true
  fi
  wait "$run" || true
  kill "$holder_pid" 2>/dev/null || true
  wait "$holder_pid" 2>/dev/null || true
  standin_stop
  [ "$(cat "$held.status")" = 0 ] ||
    fail "the run with its log held exited with $(cat "$held.status"): $(tail -3 "$held.err")"
  cmp "$(only_file "$held/data*.tab")" "$golden" ||
    fail "the table with the log held is not the expected one"
  only_file "$held/data*.xlsx" >/dev/null
  if [ "$release" = soon ]; then
    [ ! -e "$part" ] || fail "the log let go stayed under its temporary name"
    iconv -f CP1251 -t UTF-8 "$(only_file "$held/log-*.txt")" | tail -n 1 |
      grep -q ': Работа завершена, лог записан в ' || fail "the renamed log does not end as a run's"
  else
    ! compgen -G "$held/log-*.txt" >/dev/null || fail "a log-M.txt beside the log held"
    last=$(iconv -f CP1251 -t UTF-8 "$part" | tail -n 1 | tr -d '\r')
    case $last in
      *": Предупреждение: лог не удалось переименовать в log-"*".txt: "*". Он остался в файле $(windows_path "$part")") ;;
      *) fail "the log held ends with '$last'" ;;
    esac
    cmp "$held.out" "$part" || fail "what the program printed is not what the log held holds"
  fi
done
say "a held log was renamed once let go, else stayed whole under its temporary name"

# --- 3. orgvizor.exe -----------------------------------------------------------------------------
# The window in a folder that holds the lists beside it, as the unpacked zip does, on an X server
# of its own: its start button clicked, the run's files awaited, then closed with Ctrl+Q, which
# saves the selections and gives the folder free.
say "the window: the golden harvest by its start button, under Xvfb"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (Debian packages xvfb, xdotool)"
done
window_folder=$work/window
mkdir -p "$window_folder"
cp "$repo"/tests/app/data/folder/* "$build_dir/src/app/orgvizor.exe" "$window_folder/"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
# Wine's desktop process, which every window goes through, takes the display it was started
# with: the server started without one is ended, so that the next one starts it anew.
wine reg delete "$graphics_key" /v Graphics /f >/dev/null 2>&1 ||
  fail "the null graphics driver could not be given up"
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
standin_start "$standin" "$certs" "$service_data" "$window_folder.standin" ||
  fail "the stand-in did not start"
CA_FILE=$(windows_path "$certs/ca.pem") to_standin timeout 900 wine "$window_folder/orgvizor.exe" \
  </dev/null >"$window_folder.out" 2>&1 &
window=$!
window_id=''
for _ in $(seq 120); do
  window_id=$(xdotool search --name 'Orgvizor$' 2>/dev/null | head -n 1) || true
  [ -n "$window_id" ] && break
  sleep 1
done
[ -n "$window_id" ] || fail "orgvizor.exe showed no window"
sleep 2  # its lists filled
# The start button is anchored 205 pixels above the bottom of the window's inside, 78 from its
# left (its middle).
eval "$(xdotool getwindowgeometry --shell "$window_id")"
xdotool mousemove --window "$window_id" 78 $((HEIGHT - 205)) click 1
for _ in $(seq 300); do
  compgen -G "$window_folder/log-*.txt" >/dev/null && break
  sleep 1
done
window_log=$(only_file "$window_folder/log-*.txt")
cmp "$(only_file "$window_folder/data*.tab")" "$golden" ||
  fail "the window's table is not the expected one"
only_file "$window_folder/data*.xlsx" >/dev/null
iconv -f CP1251 -t UTF-8 "$window_log" | tail -n 1 | grep -q 'Работа завершена, лог записан' ||
  fail "the window's log does not end as a finished run's"
# Ctrl+Q to the window that has the focus: a click into its log gives it that.
xdotool mousemove --window "$window_id" 500 $((HEIGHT - 90)) click 1
sleep 0.5
touch "$work/before-close"
xdotool key ctrl+q
status=0
wait "$window" || status=$?
standin_stop
[ "$status" = 0 ] || fail "orgvizor.exe ended with status $status: $(tail -3 "$window_folder.out")"
[ ! -e "$window_folder/orgvizor.lock" ] || fail "the window left its folder lock behind"
[ "$window_folder/inns.txt" -nt "$work/before-close" ] || fail "the close did not save inns.txt"
# Selections the user did not change are left as they were, byte for byte.
for saved in selection1.txt selection2.txt selection3.txt; do
  cmp "$repo/tests/app/data/folder/$saved" "$window_folder/$saved" ||
    fail "the close changed $saved, whose selection stayed as it was"
done
say "the window's table as expected, its workbook made, closed with its files saved"

say "all passed"
