#!/usr/bin/env bash
# Runs orgvizor-cli against the stand-in with company web sites to visit, once per number of
# site workers (settings.ini SiteWorkers=N), and checks that every run writes the same table:
#
#   bench/site_mix_bench.sh BUILD_DIR [--workers "1 2 4 8"] [--keep DIR]
#   bench/site_mix_bench.sh BUILD_DIR --memory [--companies N] [--workers "1 4"] [--keep DIR]
#
# The site mix (default): 48 companies of one region and category (bench_standin_data
# --site-mix): 10 without a site, 26 sites whose 10 pages each answer after 300 ms, 4 whose
# pages answer after 3 s, 4 refusing the connection, 2 letting it run into the client's 15 s
# connect limit and 2 accepting it and never answering (its 30 s no-data limit); the last three
# kinds come from bench/unreachable_sites.py, checked with curl before the runs. Settings:
# Interval=1, ScanSites=1, ScanPages=10, every optional record off. Reported per worker count:
# the run's wall time, the service requests (POSTs to the stand-in's service) and the pacing
# floor they set, requests x the 1 s interval, with the ratio wall / floor.
#
# --memory: N companies (default 20,000), each with a site on the stand-in that answers at once
# (a start page and one further page), Interval=0, ScanPages=2. Reported per worker count: the
# wall time, the requests, GNU time's maximum resident size of the whole run (the workbook
# conversion's child included) and the program's VmHWM when it hands the table to the workbook.
#
# The result tables (data*.tab) of all runs must be byte for byte that of the first worker
# count; a difference is reported as a mismatch and makes the script end with status 1. Needs
# GNU time (/usr/bin/time, Debian package "time"), python3 and curl.
set -euo pipefail

usage() {
  echo "usage: $0 BUILD_DIR [--workers \"1 2 4 8\"] [--keep DIR]" >&2
  echo "       $0 BUILD_DIR --memory [--companies N] [--workers \"1 4\"] [--keep DIR]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
memory=0
companies=
workers=
keep=
while [ $# -gt 0 ]; do
  case $1 in
    --memory) memory=1; shift ;;
    --companies) [ $# -ge 2 ] || usage; companies=$2; shift 2 ;;
    --workers) [ $# -ge 2 ] || usage; workers=$2; shift 2 ;;
    --keep) [ $# -ge 2 ] || usage; keep=$2; shift 2 ;;
    *) usage ;;
  esac
done
if [ "$memory" -eq 1 ]; then
  companies=${companies:-20000}
  workers=${workers:-1 4}
else
  [ -z "$companies" ] || usage
  workers=${workers:-1 2 4 8}
fi
for count in $workers; do
  [[ $count =~ ^[1-9][0-9]*$ ]] || usage
done

standin=$build/tools/orgvizor-standin
client=$build/src/app/orgvizor-cli
generator=$build/bench/bench_standin_data
for program in "$standin" "$client" "$generator" /usr/bin/time; do
  if [ ! -x "$program" ]; then
    echo "site_mix_bench: $program not found; build it first" >&2
    exit 1
  fi
done
for program in python3 curl; do
  command -v "$program" >/dev/null || { echo "site_mix_bench: $program is needed" >&2; exit 1; }
done

# shellcheck source=bench-lib.sh
. "$here/bench-lib.sh"
work=$(bench_work_dir "$keep")
certs=$(bench_certs "$build")
listeners_pid=
finish() {
  standin_stop
  if [ -n "$listeners_pid" ]; then
    kill "$listeners_pid" 2>/dev/null || true
    wait "$listeners_pid" 2>/dev/null || true
  fi
  [ -n "$keep" ] || rm -rf "$work"
}
trap finish EXIT

# Starts bench/unreachable_sites.py and sets refused_port, dropping_port and silent_port.
start_unreachable_sites() {
  python3 "$here/unreachable_sites.py" "$work/unreachable-ports.txt" &
  listeners_pid=$!
  local _
  for _ in $(seq 200); do
    [ -s "$work/unreachable-ports.txt" ] && break
    sleep 0.05
  done
  read -r refused_port dropping_port silent_port <"$work/unreachable-ports.txt"
}

# Fails unless curl's attempt at $2 ends with exit status $1 and with the connection made
# ($3 yes) or not ($3 no). Prints what it saw.
expect_curl() {
  local want=$1 url=$2 connected=$3 status=0 connect
  connect=$(curl -sS -o /dev/null -w '%{time_connect}' --connect-timeout 2 --max-time 3 "$url" \
    2>/dev/null) || status=$?
  local made=no
  [ "$connect" = "0.000000" ] || made=yes
  echo "  $url: curl status $status, connected: $made"
  [ "$status" -eq "$want" ] && [ "$made" = "$connected" ]
}

# The three kinds of unreachable site behave as meant: refused (7), connect timed out (28,
# never connected), connected but no answer (28).
check_unreachable_sites() {
  echo "unreachable sites (curl, 2 s connect limit, 3 s in all):"
  if ! { expect_curl 7 "http://refused.localhost:$refused_port/" no &&
         expect_curl 28 "http://dropping.localhost:$dropping_port/" no &&
         expect_curl 28 "http://silent.localhost:$silent_port/" yes; }; then
    echo "site_mix_bench: an unreachable site does not behave as meant" >&2
    exit 1
  fi
}

if [ "$memory" -eq 1 ]; then
  mode="memory, $companies companies"
else
  mode="site mix, 48 companies"
fi
echo "site_mix_bench: $mode; machine: $(nproc) CPUs; $(date -u '+%Y-%m-%d %H:%M UTC')"
data=$work/data.json
if [ "$memory" -eq 1 ]; then
  "$generator" --companies "$companies" --site-pages 2 --out "$data"
  interval=0
  scan_pages=2
else
  start_unreachable_sites
  check_unreachable_sites
  "$generator" --site-mix --refused-port "$refused_port" --dropping-port "$dropping_port" \
    --silent-port "$silent_port" --out "$data"
  interval=1
  scan_pages=10
fi
# Connections kept alive without a request limit, as in the headless run benchmark.
standin_start "$standin" "$certs" "$data" "$work/standin" --keep-alive 1000000000
requests=$work/standin/requests.jsonl
host=localhost:$STANDIN_HTTPS_PORT

# A fresh client folder for $2 site workers in $1, with every optional record off and the
# session the data makes valid.
make_folder() {
  bench_client_folder "$1" "Interval=$interval" ScanSites=1 "ScanPages=$scan_pages" \
    "SiteWorkers=$2" DopOKVED=0 Licenses=0 SRO=0 Courts=0 Transport=0
  printf 'sid=bench-session; Path=/\r\n' >"$1/cookies.txt"
}

# Reads the run's output (passing it on) and writes to $2 what it sees of the program, whose
# pid file $1 is written before the program starts: "hwm KB" (VmHWM when the table goes to the
# workbook) and, when $3 (the number of companies) is given, "cpu FIRST LAST": the program's
# CPU time (user + system, seconds) per 1,000 companies over the first tenth of the companies
# and over the last, counted by the log's "Сайт компании" lines (every company of the memory
# run has a site). mawk reads its input in blocks unless told otherwise, and the program may
# have ended by the time a block is full.
awk_lines=(awk)
if awk -W version 2>&1 | grep -q mawk; then
  awk_lines=(awk -W interactive)
fi
watch_run() {
  "${awk_lines[@]}" -v pidfile="$1" -v out="$2" -v companies="${3:-0}" -v hz="$(getconf CLK_TCK)" '
    function cpu(   line, f) {
      stat = "/proc/" pid "/stat"
      getline line < stat
      close(stat)
      split(line, f, " ")
      return (f[14] + f[15]) / hz
    }
    NR == 1 { getline pid < pidfile }
    companies > 0 && /: Сайт компании / {
      sites++
      if (sites == 1) first_start = cpu()
      if (sites == int(companies / 10)) first_end = cpu()
      if (sites == companies - int(companies / 10)) last_start = cpu()
    }
    /: Запускаем формирование файла Excel/ {
      if (companies > 0 && last_start != "") {
        tenth = int(companies / 10) / 1000
        printf "cpu %.3f %.3f\n", (first_end - first_start) / tenth, (cpu() - last_start) / tenth > out
      }
      status = "/proc/" pid "/status"
      while ((getline line < status) > 0) {
        if (line ~ /^VmHWM:/) { split(line, f, " "); print "hwm " f[2] > out }
      }
      close(status)
    }
    { print }
  '
}

# Prints how the table of run $1 compares with the reference run's, and sets mismatch=1 when
# it differs.
compare_table() {
  local count=$1 folder=$2 tables
  shopt -s nullglob
  tables=("$folder"/data*.tab)
  shopt -u nullglob
  if [ "${#tables[@]}" -ne 1 ]; then
    echo "  MISMATCH: workers=$count wrote ${#tables[@]} tables (data*.tab) instead of one"
    mismatch=1
  elif [ -z "$reference_table" ]; then
    reference_table=${tables[0]}
    reference_workers=$count
    echo "  table: $(($(wc -l <"$reference_table") - 1)) rows, the reference for the other runs"
  elif cmp -s "$reference_table" "${tables[0]}"; then
    echo "  table: identical to that of workers=$reference_workers"
  else
    echo "  MISMATCH: the table of workers=$count (${tables[0]}) differs from that of" \
      "workers=$reference_workers ($reference_table)"
    mismatch=1
  fi
}

reference_table=
reference_workers=
mismatch=0
for count in $workers; do
  folder=$work/run-$count
  make_folder "$folder" "$count"
  before=$(wc -l <"$requests")
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  status=0
  ORGVIZOR_APP_HOST=$host ORGVIZOR_AUTH_HOST=$host ORGVIZOR_CA_FILE=$certs/ca.pem \
    /usr/bin/time -f '%e %M' -o "$folder/time.txt" \
    sh -c 'echo $$ >"$0"; exec "$@"' "$folder/pid" "$client" --dir "$folder" \
    --mode categories 2>"$folder/stderr.txt" | watch_run "$folder/pid" "$folder/watch.txt" "${companies:-0}" >"$folder/output.txt" ||
    status=$?
  tail -n +"$((before + 1))" "$requests" >"$folder/requests.jsonl"
  read -r wall maxrss < <(tail -n 1 "$folder/time.txt")
  calls=$(grep '"server":"service"' "$folder/requests.jsonl" | grep -c '"http":"POST"' || true)
  site_requests=$(grep -c '"server":"site"' "$folder/requests.jsonl" || true)
  flagged=$(grep -vc '"mismatches":\[\]' "$folder/requests.jsonl" || true)
  if [ "$memory" -eq 1 ]; then
    echo "workers $count: ${wall} s wall; peak RSS ${maxrss} KB (GNU time, whole run)," \
      "VmHWM $(awk '$1 == "hwm" {print $2}' "$folder/watch.txt" 2>/dev/null || echo '?') KB at the workbook hand-over;" \
      "CPU per 1,000 companies: $(awk '$1 == "cpu" {printf "%s s in the first tenth, %s s in the last (last / first %.2f)", $2, $3, ($2 > 0 ? $3 / $2 : 0)}' "$folder/watch.txt" 2>/dev/null);" \
      "$calls service requests, $site_requests site requests; client status $status," \
      "$flagged requests with mismatches; load before: $load"
  else
    echo "workers $count: ${wall} s wall; $calls service requests, pacing floor $calls s" \
      "(interval 1 s), wall / floor $(awk -v w="$wall" -v f="$calls" 'BEGIN {printf "%.2f", f ? w / f : 0}');" \
      "$site_requests site requests; client status $status, $flagged requests with mismatches;" \
      "load before: $load"
  fi
  compare_table "$count" "$folder"
done
exit "$mismatch"
