#!/usr/bin/env bash
# Checks the Windows packages that scripts/windows.sh made in OUT_DIR (default: dist) under Wine,
#   scripts/windows-package-test.sh [OUT_DIR [WINDOW_PNG]]
# in a fresh Wine prefix and home of their own, so that nothing of the machine's is read or
# written:
# - the zip holds what the folder needs, a licence for each of its DLLs, and its programs answer --version from a folder with
#   Cyrillic letters and blanks in its path, with no DLL but the folder's own, and the window
#   starts there under Xvfb and saves a picture of itself (kept as WINDOW_PNG when given);
# - the setup program installs silently (/S) without administrator rights: programs, lists,
#   readme, Start-menu shortcut, uninstaller and the "Apps & features" entry are there, and the installed
#   programs answer and make their working folder in Documents with the shipped lists;
#   it refuses a folder that holds files and no earlier Orgvizor, and an upgrade deletes the
#   earlier version's listed files only;
# - its uninstaller (/S) removes all that and keeps the working folder (the account and session
#   too) and whatever the user put into the program's folder.
# Each check prints "ok" or "FAILED"; the script fails when one did.
set -euo pipefail
cd "$(dirname "$0")/.."
out_dir=$(realpath -m "${1:-dist}")
# Where to keep the picture of the window, if anywhere (docs/window-windows.png).
window_picture=${2:+$(realpath -m "$2")}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orgvizor'
failures=0

say() { printf 'windows-package-test: %s\n' "$*"; }
check() { # DESCRIPTION COMMAND...: runs the command as a check
  local description=$1
  shift
  if "$@"; then
    say "ok: $description"
  else
    say "FAILED: $description"
    failures=$((failures + 1))
  fi
}

only_file() { # PATTERN: the one file of OUT_DIR that matches
  local matches
  mapfile -t matches < <(find "$out_dir" -maxdepth 1 -name "$1" | sort)
  if [ ${#matches[@]} -ne 1 ]; then
    say "want one $1 in $out_dir, found ${#matches[@]}"
    exit 1
  fi
  echo "${matches[0]}"
}
zip_file=$(only_file 'orgvizor-*-win64.zip')
setup=$(only_file 'orgvizor-*-setup.exe')
version=$(basename "$zip_file" -win64.zip)
version=${version#orgvizor-}

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/wine HOME=$scratch/home WINEDEBUG=-all WINEARCH=win64
# Russian regional settings, as the users have them: the ANSI code page is windows-1251.
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
# No Mono or Gecko: their set-up would ask to download them.
export WINEDLLOVERRIDES='mscoree,mshtml='
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A Windows program under Wine, its output's CR LF made LF; the prefix's server is waited for,
# so that the files and registry it wrote are there.
run() {
  local status=0
  timeout 300 wine "$@" </dev/null | tr -d '\r' || status=$?
  wineserver -w
  return "$status"
}
# A program's output for this terminal: UTF-8 as it is, else the ANSI code page's windows-1251.
readable() { if iconv -f UTF-8 -t UTF-8 <<<"$1" >/dev/null 2>&1; then echo "$1"; else
  iconv -f CP1251 -t UTF-8 <<<"$1"; fi; }
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windows_variable() { run cmd /c "echo %$1%"; }

say "a fresh Wine prefix in $WINEPREFIX"
wineboot --init >/dev/null 2>&1
wineserver -w
# shellcheck source=scripts/wine-fonts.sh
. scripts/wine-fonts.sh
wine_install_tahoma

# --- The zip --------------------------------------------------------------------------------
zip_lists() { unzip -Z1 "$zip_file"; }
zip_holds() { # ENTRY...
  local entry listing
  listing=$(zip_lists)
  for entry in "$@"; do
    grep -qxF "orgvizor-$version-win64/$entry" <<<"$listing" || {
      say "the zip lacks $entry"
      return 1
    }
  done
}
check "the zip holds the programs, Qt's plugins and translation, the lists and the readme" \
  zip_holds orgvizor.exe orgvizor-cli.exe qt.conf platforms/qwindows.dll \
  styles/qwindowsvistastyle.dll translations/qtbase_ru.qm Qt6Core.dll Qt6Gui.dll \
  Qt6Widgets.dll libstdc++-6.dll libwinpthread-1.dll libgcc_s_seh-1.dll cities.txt \
  categories.txt okved.txt readme.txt

unpacked="$scratch/Мои документы/Сбор 2026"
mkdir -p "$unpacked"
unzip -q "$zip_file" -d "$unpacked"
folder=$unpacked/orgvizor-$version-win64

# The programs' own resources, as Explorer reads them: the package's icon (in the sizes Windows
# shows), the version information in Russian with the project's version, and the manifest.
version_string() { # PROGRAM NAME: the value NAME of the program's version information
  wrestool --raw -x -t16 "$1" | python3 -c '
import re, sys
text = sys.stdin.buffer.read().decode("utf-16-le", "replace")
found = re.search(sys.argv[1] + "\0+([^\0]*)", text)
print(found.group(1) if found else "")' "$2"
}
resources_right() { # PROGRAM
  local program=$1 ok=0 sizes manifest name value
  sizes=$(wrestool -x -t14 "$program" 2>/dev/null >"$scratch/icon.ico" &&
    icotool -l "$scratch/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
  say "  $(basename "$program"): icon sizes ${sizes:-none}"
  [ "$sizes" = "16 24 32 48 64 256 " ] || ok=1
  for name in FileVersion ProductVersion; do
    value=$(version_string "$program" "$name")
    say "  $name = $value"
    [ "$value" = "$version" ] || ok=1
  done
  for name in ProductName FileDescription CompanyName LegalCopyright; do
    value=$(version_string "$program" "$name")
    say "  $name = $value"
    [ -n "$value" ] || ok=1
  done
  grep -q 'сбор данных' <<<"$(version_string "$program" FileDescription)" || ok=1
  wrestool -l "$program" | grep -q -- '--type=16 --name=1 --language=1049' || ok=1
  manifest=$(wrestool --raw -x -t24 "$program")
  if ! grep -q '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' <<<"$manifest" ||
    ! grep -q '<dpiAwareness[^>]*>PerMonitorV2<' <<<"$manifest" ||
    ! grep -q '<longPathAware[^>]*>true<' <<<"$manifest" ||
    grep -q 'activeCodePage' <<<"$manifest"; then
    say "  the manifest is not the programs': $manifest"
    ok=1
  fi
  return "$ok"
}
check "orgvizor.exe carries the icon, the version information and the manifest" \
  resources_right "$folder/orgvizor.exe"
check "orgvizor-cli.exe carries the icon, the version information and the manifest" \
  resources_right "$folder/orgvizor-cli.exe"


# Every DLL of the programs' folder has its licence: licenses\README.txt names, on the line that
# starts with the DLL's path, the licence file of its package, and that file is there.
licences_cover_dlls() { # PROGRAMS_FOLDER LICENCES_FOLDER
  local programs=$1 licences=$2 dll file ok=0 count=0
  [ -f "$licences/README.txt" ] || {
    say "  no $licences/README.txt"
    return 1
  }
  grep -q 'LGPL' "$licences/README.txt" || ok=1
  while read -r dll; do
    dll=${dll#"$programs"/}
    count=$((count + 1))
    file=$(tr -d '\r' <"$licences/README.txt" |
      awk -v dll="${dll//\//\\\\}" '$1 == dll { print $NF; exit }')
    if [ -z "$file" ] || [ ! -s "$licences/$file" ]; then
      say "  no licence file for $dll"
      ok=1
    fi
  done < <(find "$programs" -name '*.dll' | sort)
  say "  $count DLLs looked up in $licences/README.txt"
  [ "$count" -gt 0 ] && [ -s "$licences/common-licenses/LGPL-3.txt" ] &&
    grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$licences/gcc-mingw-w64.txt" && return "$ok"
}
check "the zip's licenses\\ holds a licence for every DLL" \
  licences_cover_dlls "$folder" "$folder/licenses"

readme_is_windows_text() { # [README]
  local readme=${1:-$folder/readme.txt}
  [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] &&
    [ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] &&
    grep -q 'Orgvizor' "$readme" && iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null
}
check "the readme is UTF-8 with a byte-order mark and CR LF" readme_is_windows_text

answers_version() { # PROGRAM NAME: PROGRAM --version prints "NAME VERSION"
  local output
  output=$(run "$1" --version) || {
    say "$1 --version failed: $output"
    return 1
  }
  say "$(basename "$1") --version: $output"
  [ "$output" = "$2 $version" ]
}
# WINEPATH stays empty: the DLLs must be the folder's own.
check "the unpacked orgvizor-cli.exe answers --version" \
  answers_version "$folder/orgvizor-cli.exe" orgvizor-cli
check "the unpacked orgvizor.exe answers --version" \
  answers_version "$folder/orgvizor.exe" orgvizor

# The window in the unpacked folder, fresh but for the shipped lists: under Xvfb and Russian
# regional settings it starts, fills its window and saves a picture of it (--screenshot), which
# it can only do once Qt has loaded the Windows platform plugin and style from the folder.
window_shows() {
  local picture=$scratch/window.png status=0 size
  LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 timeout 300 xvfb-run --auto-servernum \
    --server-args="-screen 0 1280x800x24" \
    wine "$folder/orgvizor.exe" --screenshot "$(winepath -w "$picture" | tr -d '\r')" \
    </dev/null || status=$?
  wineserver -w
  size=$(file -b "$picture" 2>/dev/null | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1 \2/p')
  say "orgvizor.exe --screenshot: status $status, picture ${size:-missing}"
  [ "$status" = 0 ] && [ -n "$size" ] && [ "${size% *}" -ge 600 ] && [ "${size#* }" -ge 400 ] ||
    return 1
  if [ -n "$window_picture" ]; then
    cp "$picture" "$window_picture"
    say "the window's picture: $window_picture"
  fi
}
check "the unpacked orgvizor.exe shows its window under Xvfb" window_shows

# --- The setup program ------------------------------------------------------------------------
# Wine grants any rights asked for; Windows asks an administrator when the manifest says so.
asks_no_administrator() {
  local manifest
  manifest=$(strings -a "$setup" | grep -o 'requestedExecutionLevel level="[A-Za-z]*"')
  say "setup program's manifest: $manifest"
  [ "$manifest" = 'requestedExecutionLevel level="asInvoker"' ]
}
check "the setup program asks for no administrator rights (asInvoker)" asks_no_administrator

# A folder that already holds a file of the user's and no earlier Orgvizor is refused, whatever
# the folder: nothing is installed there, the file stays.
tools=$HOME/Tools
mkdir -p "$tools/bin"
printf '@echo off\r\necho моя программа\r\n' >"$tools/bin/mytool.cmd"
cp "$tools/bin/mytool.cmd" "$scratch/mytool.cmd"
refuses_occupied_folder() {
  local status=0 left
  run "$setup" /S "/D=$(winepath -w "$tools" | tr -d '\r')" || status=$?
  left=$(cd "$tools" && find . | sort | tr '\n' ' ')
  say "setup /S /D=…\\Tools: status $status; the folder holds: $left"
  [ "$status" != 0 ] && [ "$left" = ". ./bin ./bin/mytool.cmd " ] &&
    cmp -s "$tools/bin/mytool.cmd" "$scratch/mytool.cmd"
}
check "the setup program refuses a folder holding a file of the user's, and keeps it" \
  refuses_occupied_folder

say "installing: $(basename "$setup") /S"
check "the setup program ends with status 0" run "$setup" /S
local_app_data=$(unix_path "$(windows_variable LOCALAPPDATA)")
app_data=$(unix_path "$(windows_variable APPDATA)")
documents=$(unix_path "$(windows_variable USERPROFILE)\\Documents")
installed=$local_app_data/Programs/Orgvizor
shortcut="$app_data/Microsoft/Windows/Start Menu/Programs/Orgvizor.lnk"
say "installed into $installed"

files_exist() { # FILE...
  local file
  for file in "$@"; do
    [ -f "$file" ] || {
      say "missing: $file"
      return 1
    }
  done
}
check "the programs, their plugins, the lists, the readme, the icon and the uninstaller are installed" \
  files_exist "$installed"/bin/{orgvizor.exe,orgvizor-cli.exe,Qt6Widgets.dll,qt.conf} \
  "$installed/bin/platforms/qwindows.dll" "$installed/bin/translations/qtbase_ru.qm" \
  "$installed"/share/orgvizor/{cities,categories,okved}.txt "$installed/orgvizor.ico" \
  "$installed/readme.txt" "$installed/uninstall.exe"
check "the installed readme is UTF-8 with a byte-order mark and CR LF" \
  readme_is_windows_text "$installed/readme.txt"
check "the installed licenses\\ holds a licence for every DLL" \
  licences_cover_dlls "$installed/bin" "$installed/licenses"
no_lists_beside_programs() { ! ls "$installed"/bin/*.txt >/dev/null 2>&1; }
check "no list lies beside the installed programs (they work in Documents)" \
  no_lists_beside_programs

shortcut_names_window() {
  files_exist "$shortcut" || return 1
  local texts
  texts=$(strings -a "$shortcut" && strings -a -e l "$shortcut")
  grep -qiF 'Programs\Orgvizor\bin\orgvizor.exe' <<<"$texts"
}
check "the Start-menu shortcut Orgvizor.lnk starts bin\\orgvizor.exe" shortcut_names_window

registry_value() { # NAME: the value in the uninstall key, or nothing
  run reg query "$uninstall_key" /v "$1" 2>/dev/null |
    sed -n "s/^ *$1 \{1,\}REG_[A-Z_]* \{1,\}//p"
}
registry_value_matches() { # NAME PATTERN
  local value
  value=$(registry_value "$1")
  say "  $1 = $value"
  # shellcheck disable=SC2053 # the wanted value is a pattern
  [[ $value == $2 ]]
}
registry_entry_right() {
  local ok=0
  registry_value_matches DisplayName Orgvizor || ok=1
  registry_value_matches DisplayVersion "$version" || ok=1
  registry_value_matches Publisher '?*' || ok=1
  registry_value_matches DisplayIcon '*\\Programs\\Orgvizor\\orgvizor.ico' || ok=1
  registry_value_matches UninstallString '\"*\\Programs\\Orgvizor\\uninstall.exe\"' || ok=1
  registry_value_matches NoModify 0x1 || ok=1
  return "$ok"
}
check "the \"Apps & features\" entry (HKCU uninstall key) is written" registry_entry_right

check "the installed orgvizor-cli.exe answers --version" \
  answers_version "$installed/bin/orgvizor-cli.exe" orgvizor-cli

# The first run without an account makes the working folder with the shipped lists, and ends
# as an error (status 1) for want of account.txt, its log written there.
first_run_makes_working_folder() {
  local status=0 output
  output=$(run "$installed/bin/orgvizor-cli.exe" 2>&1) || status=$?
  say "first run: status $status; its output:"
  readable "$output" | sed 's/^/    /'
  [ "$status" = 1 ] && grep -q 'account\.txt' <<<"$output" &&
    files_exist "$documents"/Orgvizor/{cities,categories,okved}.txt &&
    compgen -G "$documents/Orgvizor/log-*.txt" >/dev/null
}
check "the installed orgvizor-cli.exe makes Documents\\Orgvizor with the lists, ends for want of an account" \
  first_run_makes_working_folder

# An upgrade over an earlier install, here the same version rebuilt whose list named two files
# and a folder this one lacks: those go, the new files are all there, the user's stay.
installed_list=$installed/installed-files.txt
printf 'old\r\n' >"$installed/bin/old-library.dll"
mkdir -p "$installed/bin/imageformats"
printf 'old\r\n' >"$installed/bin/imageformats/qold.dll"
printf 'bin\\old-library.dll\r\nbin\\imageformats\\qold.dll\r\nbin\\imageformats\\\r\n' \
  >>"$installed_list"
printf '@echo off\r\n' >"$installed/bin/mytool.cmd"
printf 'заметка\r\n' >"$installed/заметка.txt"
cp "$installed_list" "$scratch/new-list.txt"
sed -i '/old-library\|qold\|imageformats/d' "$scratch/new-list.txt"
upgrade_replaces_listed_files() {
  run "$setup" /S || return 1
  local ok=0 line
  for line in "$installed/bin/old-library.dll" "$installed/bin/imageformats"; do
    [ ! -e "$line" ] || {
      say "  the earlier version's $line stayed"
      ok=1
    }
  done
  files_exist "$installed/bin/mytool.cmd" "$installed/заметка.txt" || ok=1
  # Every file of the new list is there, and the list is the new one.
  cmp -s "$installed_list" "$scratch/new-list.txt" || {
    say "  the list is not the new version's"
    ok=1
  }
  while read -r line; do
    line=${line%$'\r'}
    [ -e "$installed/${line//\\//}" ] || [ "$line" = uninstall.exe ] || {
      say "  missing after the upgrade: $line"
      ok=1
    }
  done <"$scratch/new-list.txt"
  return "$ok"
}
check "an upgrade removes the earlier version's listed files only" upgrade_replaces_listed_files

# What the user made: an account and a session in the working folder.
mkdir -p "$documents/Orgvizor"
printf 'login=user\r\npassword=secret\r\n' >"$documents/Orgvizor/account.txt"
printf '# Netscape HTTP Cookie File\r\n' >"$documents/Orgvizor/cookies.txt"

# --- The uninstaller --------------------------------------------------------------------------
say "uninstalling: uninstall.exe /S"
# The uninstaller copies itself to the temporary folder and runs from there: run() waits for it.
check "the uninstaller ends with status 0" run "$installed/uninstall.exe" /S
# Of the install folder only the user's files stay, with the folder that holds one.
nothing_installed_left() {
  local left
  left=$(cd "$installed" && find . | sort | tr '\n' ' ')
  say "the install folder holds: $left"
  [ "$left" = ". ./bin ./bin/mytool.cmd ./заметка.txt " ] && [ ! -e "$shortcut" ]
}
check "the programs, lists, readme, icon, uninstaller and shortcut are removed" nothing_installed_left
registry_key_gone() { ! run reg query "$uninstall_key" >/dev/null 2>&1; }
check "the uninstall key is removed" registry_key_gone
check "the working folder, its account and session (kept by a silent uninstall) and the user's note stay" \
  files_exist "$documents"/Orgvizor/{account.txt,cookies.txt,cities.txt,categories.txt,okved.txt} \
  "$installed/заметка.txt"

if [ "$failures" -gt 0 ]; then
  say "$failures check(s) failed"
  exit 1
fi
say "all checks passed"
