#!/usr/bin/env bash
# Counts the instructions of one service call, the engine's against the bare libcurl loop's, with
# valgrind's callgrind (Debian package "valgrind"): the counts repeat from run to run however
# loaded the machine is, which wall-clock rates on a shared machine do not.
#
#   bench/call_instructions_bench.sh BUILD_DIR [--companies N] [--function NAME] [--keep DIR]
#
# Generates a data set of N companies (default 300), starts the stand-in with it, and runs once
# under callgrind each:
#   - orgvizor-cli, as bench/headless_run_bench.sh runs it (interval 0, site visits and optional
#     records off); its figure is the instructions of the function that makes a category's calls
#     (NAME, default orgvizor::HarvestRun::HarvestKey: the search pages, cards, contacts and
#     table rows, without the start and the workbook), divided by the calls of the run;
#   - curl_post_loop with the same calls; its figure is its main function without the reading of
#     the request log, divided by the calls.
# Prints both per call and the callgrind files' folder when --keep is given.
set -euo pipefail

usage() {
  echo "usage: $0 BUILD_DIR [--companies N] [--function NAME] [--keep DIR]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
companies=300
function=orgvizor::HarvestRun::HarvestKey
keep=
while [ $# -gt 0 ]; do
  case $1 in
    --companies) companies=$2; shift 2 ;;
    --function) function=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) usage ;;
  esac
done
command -v valgrind >/dev/null || { echo "call_instructions_bench: valgrind not found" >&2; exit 1; }

# shellcheck source=bench-lib.sh
. "$here/bench-lib.sh"
work=$(bench_work_dir "$keep")
certs=$(bench_certs "$build")
finish() {
  standin_stop
  [ -n "$keep" ] || rm -rf "$work"
}
trap finish EXIT

"$build/bench/bench_standin_data" --companies "$companies" --out "$work/data.json"
standin_start "$build/tools/orgvizor-standin" "$certs" "$work/data.json" "$work/standin" \
  --keep-alive 1000000000
requests=$work/standin/requests.jsonl
host=localhost:$STANDIN_HTTPS_PORT
folder=$work/client
bench_client_folder "$folder" Interval=0 ScanSites=0 DopOKVED=0 Licenses=0 SRO=0 Courts=0 \
  Transport=0
printf 'sid=bench-session; Path=/\r\n' >"$folder/cookies.txt"

# The inclusive instructions of function $2 (its name as callgrind_annotate prints it, without the
# arguments) in callgrind file $1.
inclusive() {
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
    awk -v name="$2" '
      !found && (index($0, ":" name "(") > 0 || index($0, ":" name " [") > 0) {
        found = 1; gsub(",", "", $1); print $1
      }'
}

before=$(wc -l <"$requests")
ORGVIZOR_APP_HOST=$host ORGVIZOR_AUTH_HOST=$host ORGVIZOR_CA_FILE=$certs/ca.pem \
  valgrind --tool=callgrind --callgrind-out-file="$work/engine.callgrind" \
  "$build/src/app/orgvizor-cli" --dir "$folder" --mode categories >"$work/engine.out" \
  2>"$work/engine.valgrind"
tail -n +"$((before + 1))" "$requests" >"$work/engine.jsonl"
valgrind --tool=callgrind --callgrind-out-file="$work/loop.callgrind" \
  "$build/bench/curl_post_loop" --requests "$work/engine.jsonl" --host "$host" \
  --ca "$certs/ca.pem" --cookie sid=bench-session >"$work/loop.out" 2>"$work/loop.valgrind"
calls=$(awk '{print $3}' <"$work/loop.out" | head -n 1)  # "curl loop: N calls ..."

engine=$(inclusive "$work/engine.callgrind" "$function")
loop_main=$(inclusive "$work/loop.callgrind" main)
loop_reading=$(inclusive "$work/loop.callgrind" "(anonymous namespace)::ReadCalls")
if [ -z "$engine" ] || [ -z "$loop_main" ] || [ -z "$loop_reading" ] || [ -z "$calls" ]; then
  echo "call_instructions_bench: a function was not found in the profiles ($function?)" >&2
  exit 1
fi
awk -v e="$engine" -v m="$loop_main" -v r="$loop_reading" -v n="$calls" -v c="$companies" 'BEGIN {
    printf "%d companies, %d calls\n", c, n
    printf "engine: %.0f instructions per call\n", e / n
    printf "bare loop: %.0f instructions per call\n", (m - r) / n
    printf "engine beyond the loop: %.0f instructions per call\n", (e - m + r) / n
  }'
[ -z "$keep" ] || echo "callgrind files: $work/engine.callgrind, $work/loop.callgrind"
