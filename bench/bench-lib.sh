# shellcheck shell=bash
# Shell functions shared by the benchmark scripts that run orgvizor-cli against the stand-in.
# Source it (it sources tools/standin-lib.sh too), then:
#   work=$(bench_work_dir KEEP)
#     KEEP made afresh, or a new temporary folder when KEEP is empty;
#   certs=$(bench_certs BUILD_DIR)
#     BUILD_DIR/test-certs, with the test certificates made there if need be;
#   bench_client_folder FOLDER KEY=VALUE...
#     makes FOLDER the client's working folder: the demo's lists and account, the selection
#     Москва with Безопасность, охрана, and a settings.ini of [Settings] with the given lines.

bench_lib_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tools" && pwd)
# shellcheck source=../tools/standin-lib.sh
. "$bench_lib_tools/standin-lib.sh"

bench_work_dir() {
  local keep=$1
  if [ -n "$keep" ]; then
    rm -rf "$keep"
    mkdir -p "$keep"
    (cd "$keep" && pwd)
  else
    mktemp -d
  fi
}

bench_certs() {
  "$bench_lib_tools/make-test-certs.sh" "$1/test-certs" >&2
  echo "$1/test-certs"
}

bench_client_folder() {
  local folder=$1 file
  shift
  mkdir -p "$folder"
  for file in account.txt cities.txt categories.txt okved.txt; do
    cp "$bench_lib_tools/demo/$file" "$folder/"
  done
  local bom=$'\xEF\xBB\xBF'
  printf '%s      Москва\r\n' "$bom" >"$folder/selection1.txt"
  printf '%s      Безопасность, охрана\r\n' "$bom" >"$folder/selection2.txt"
  printf '%s\r\n' '[Settings]' "$@" >"$folder/settings.ini"
}
