#!/usr/bin/env bash
# The Debian package from end to end:
#   package_test.sh SOURCE_DIR BUILD_DIR PACKAGE_BUILD_DIR
# builds the package with scripts/package.sh (in PACKAGE_BUILD_DIR, kept between runs), checks
# its control fields and file list, lintian's and AppStream's verdicts and that apt can install
# it, then unpacks it and runs the unpacked orgvizor-cli as an ordinary user with a fresh home
# against the stand-in service with the demo data (BUILD_DIR holds tools/orgvizor-standin and
# test-certs/). The run's files must land in the user's working folder, and nothing under the
# unpacked /usr. Everything is made in a scratch folder that is removed at the end.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 SOURCE_DIR BUILD_DIR PACKAGE_BUILD_DIR" >&2
  exit 2
fi
source_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
package_build=$3
test_user=orgvizor-test
app_id=ru.orgvizor.Orgvizor

# shellcheck source=tools/standin-lib.sh
. "$source_dir/tools/standin-lib.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orgvizor-package-test.XXXXXX")
cleanup() {
  standin_stop
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

step() {
  echo "== $*"
}

step "building the package"
if ! deb=$(ORGVIZOR_PACKAGE_BUILD_DIR=$package_build "$source_dir/scripts/package.sh" \
  "$scratch/out" 2>"$scratch/package.log"); then
  cat "$scratch/package.log" >&2
  fail "scripts/package.sh failed"
fi
echo "$deb"

step "control fields"
field() { dpkg-deb -f "$deb" "$1"; }
name=$(field Package)_$(field Version)_$(field Architecture).deb
[ "$(basename "$deb")" = "$name" ] || fail "package file $(basename "$deb"), expected $name"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
depends=$(field Depends)
for needed in fonts-wine libqt6svg6 libqt6core6 libqt6widgets6 libcurl4 libxlsxwriter4; do
  # The libraries come from dpkg-shlibdeps: none of them is named in the build files.
  [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] ||
    fail "Depends lacks $needed: $depends"
done
[[ "$(field Recommends)" == *qt6-translations-l10n* ]] || fail "Recommends: $(field Recommends)"
dpkg-deb -f "$deb" Package Version Section Maintainer Depends Recommends

step "file list"
cat >"$scratch/expected-files" <<EOF
./usr/bin/orgvizor
./usr/bin/orgvizor-cli
./usr/share/applications/$app_id.desktop
./usr/share/doc/orgvizor/changelog.Debian.gz
./usr/share/doc/orgvizor/copyright
./usr/share/icons/hicolor/scalable/apps/$app_id.svg
./usr/share/man/man1/orgvizor-cli.1.gz
./usr/share/man/man1/orgvizor.1.gz
./usr/share/man/ru/man1/orgvizor-cli.1.gz
./usr/share/man/ru/man1/orgvizor.1.gz
./usr/share/metainfo/$app_id.metainfo.xml
./usr/share/orgvizor/categories.txt
./usr/share/orgvizor/cities.txt
./usr/share/orgvizor/okved.txt
EOF
dpkg-deb -c "$deb" >"$scratch/contents"
awk '$1 !~ /^d/ {print $6}' "$scratch/contents" | LC_ALL=C sort >"$scratch/files"
diff -u "$scratch/expected-files" "$scratch/files" || fail "the package's files differ (- expected, + packed)"
awk '$2 != "root/root" {print; bad = 1} END {exit bad}' "$scratch/contents" ||
  fail "entries not owned by root"
cat "$scratch/files"

step "lintian"
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
step "appstreamcli validate --no-net"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the AppStream metadata does not validate"
appstreamcli validate-tree --no-net "$root" || fail "the installed tree does not validate"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" ||
  fail "the desktop entry does not validate"
for data in cities.txt categories.txt okved.txt; do
  cmp "$source_dir/data/$data" "$root/usr/share/orgvizor/$data" || fail "$data is not data/$data"
done
man_page=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$root/usr/share/man/man1/orgvizor-cli.1.gz" 2>&1)
for topic in "WORKING FOLDER" ORGVIZOR_DIR Documents/Orgvizor /usr/share/orgvizor cookies.txt \
  log-M.txt dataN.tab; do
  [[ "$man_page" == *"$topic"* ]] || fail "the manual page of orgvizor-cli does not mention $topic"
done
# The Russian pages, as man -L ru finds them (through MANPATH: with -M, man looks in no
# language's folder).
for check in "orgvizor-cli:РАБОЧАЯ ПАПКА" "orgvizor-cli:КОД ВОЗВРАТА" "orgvizor:КЛАВИШИ" \
  "orgvizor:ORGVIZOR_DIR"; do
  page=${check%%:*} topic=${check#*:}
  ru_page=$(LC_ALL=ru_RU.UTF-8 MANWIDTH=1000 MANPATH="$root/usr/share/man" man -L ru "$page" 2>&1)
  [[ "$ru_page" == *"$topic"* ]] || fail "the Russian manual page of $page does not mention $topic"
done

step "apt-get install --simulate"
apt-get install --simulate "$deb" >"$scratch/apt.txt" 2>&1 || {
  cat "$scratch/apt.txt" >&2
  fail "apt cannot install the package"
}
grep -E "^(Inst|Conf) orgvizor " "$scratch/apt.txt" || fail "apt would not install orgvizor"

# The run's user: the caller, or an ordinary user when that is root, as the users run it.
as_user=()
runner=$(id -un)
if [ "$(id -u)" = 0 ]; then
  if ! id "$test_user" >/dev/null 2>&1; then
    useradd --create-home --shell /usr/sbin/nologin "$test_user"
  fi
  as_user=(runuser -u "$test_user" --)
  runner=$test_user
  chmod 755 "$scratch"
fi
home=$scratch/home
mkdir "$home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
[ ${#as_user[@]} -eq 0 ] || chown "$test_user:" "$home" "$scratch/runtime"
cp "$build/test-certs/ca.pem" "$scratch/ca.pem"
chmod 644 "$scratch/ca.pem"

# A run's inputs as a user puts them into a working folder: the demo account and settings, and
# selections that name lines of the shipped lists. The lists themselves come from the package.
selection_of() {  # LIST CODE: the display text of the line with that code
  grep -m1 -E "=$2"$'\r?$' "$root/usr/share/orgvizor/$1" | cut -d= -f1
}
put_inputs() {  # FOLDER
  "${as_user[@]}" mkdir -p "$1"
  local file
  for file in account.txt settings.ini; do
    "${as_user[@]}" cp "$source_dir/tools/demo/$file" "$1/"
  done
  printf '%s\r\n' "$(selection_of cities.txt 77)" | "${as_user[@]}" tee "$1/selection1.txt" >/dev/null
  printf '%s\r\n' "$(selection_of okved.txt '80\.10')" |
    "${as_user[@]}" tee "$1/selection3.txt" >/dev/null
}

# The unpacked orgvizor-cli as the user, from /, in an environment of its own (no user folders
# configured), pointed at the stand-in; it must end with STATUS: run_cli NAME STATUS [VAR=VALUE...]
run_cli() {
  local name=$1 expected=$2 status=0
  shift 2
  step "unpacked orgvizor-cli as $runner $*"
  (cd / && "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" \
    XDG_RUNTIME_DIR="$scratch/runtime" LANG="${LANG:-C.UTF-8}" ${LC_ALL:+LC_ALL="$LC_ALL"} \
    ORGVIZOR_APP_HOST="$ORGVIZOR_APP_HOST" ORGVIZOR_AUTH_HOST="$ORGVIZOR_AUTH_HOST" \
    ORGVIZOR_SITE_HOST="$ORGVIZOR_SITE_HOST" ORGVIZOR_CA_FILE="$scratch/ca.pem" "$@" \
    "$root/usr/bin/orgvizor-cli" --mode okved) >"$scratch/$name.out" 2>"$scratch/$name.err" ||
    status=$?
  tail -n 3 "$scratch/$name.out"
  cat "$scratch/$name.err"
  [ "$status" -eq "$expected" ] || fail "orgvizor-cli ended with status $status, not $expected"
}

# The shipped lists copied into FOLDER, LOGS logs, and with TABLES (0 or 1) a run's table,
# workbook and cookies.txt.
check_folder() {  # FOLDER LOGS TABLES
  local folder=$1
  echo "-- $folder"
  ls -l "$folder"
  local data
  for data in cities.txt categories.txt okved.txt; do
    cmp "$root/usr/share/orgvizor/$data" "$folder/$data" || fail "$data in $folder is not the shipped one"
  done
  local tables=("$folder"/data*.tab) logs=("$folder"/log-*.txt) workbooks=("$folder"/data*.xlsx)
  [ ${#logs[@]} -eq "$2" ] || fail "${#logs[@]} logs log-*.txt in $folder, not $2"
  [ ${#tables[@]} -eq "$3" ] || fail "${#tables[@]} tables data*.tab in $folder, not $3"
  [ "$3" -eq 1 ] || return 0
  [ ${#workbooks[@]} -eq 1 ] || fail "${#workbooks[@]} workbooks data*.xlsx in $folder"
  [ -s "$folder/cookies.txt" ] || fail "no cookies.txt in $folder"
  local rows=$(($(wc -l <"${tables[0]}") - 1))
  [ "$rows" -gt 0 ] || fail "the table holds no company"
  echo "table ${tables[0]##*/}: $rows companies"
}

listing() {
  (cd "$root" && find . -printf '%p %y %s %m %T@\n' | LC_ALL=C sort)
}
listing >"$scratch/before"
shopt -s nullglob

step "stand-in service"
standin_start_demo "$build" "$scratch/standin"
trap cleanup EXIT  # the demo set-up stops the stand-in on exit; the scratch folder goes too

# The first start makes the working folder in the documents folder, with the shipped lists, and
# ends for want of an account.
documents=$home/Documents/Orgvizor
run_cli first-start 1
grep -q "account.txt" "$scratch/first-start.err" || fail "the first start does not ask for account.txt"
check_folder "$documents" 1 0
put_inputs "$documents"
run_cli documents 0
check_folder "$documents" 2 1

elsewhere=$home/elsewhere/Orgvizor
put_inputs "$elsewhere"
run_cli elsewhere 0 ORGVIZOR_DIR="$elsewhere"
check_folder "$elsewhere" 1 1
check_folder "$documents" 2 1  # untouched by the run elsewhere

# The runs' files, and nothing else, beside the inputs put there.
outside=$(cd "$home" && find . -type f ! -path "./Documents/Orgvizor/*" ! -path "./elsewhere/Orgvizor/*")
[ -z "$outside" ] || fail "files written outside the working folders: $outside"

step "nothing written under the unpacked prefix"
listing >"$scratch/after"
diff -u "$scratch/before" "$scratch/after" || fail "the unpacked tree changed"
echo "unchanged: $(wc -l <"$scratch/after") entries"
echo "PASS"
