#!/usr/bin/env bash
# Measures the headless run against the stand-in on loopback, next to a bare libcurl loop that
# posts the same bodies over one kept-alive connection (the practical limit of the machine):
#
#   bench/headless_run_bench.sh BUILD_DIR [--companies N] [--rounds R] [--no-loop] [--client-loop]
#                               [--engine PATH] [--keep DIR]
#
# Generates a data set of N companies (default 3000), starts the stand-in with it (connections
# kept alive without a request limit), and then, R times (default 3), alternately:
#   - runs orgvizor-cli (categories, one region and one category, interval 0, site visits and
#     optional records off) and reports its call rate, its CPU time per 1,000 calls while it
#     made them, and its resident memory (VmRSS, VmHWM) every 1,000 companies;
#   - runs curl_post_loop with the calls of that run, taken from the stand-in's request log;
#   - with --client-loop, runs them once more through the program's own HTTP client
#     (curl_post_loop --through-client 1), which tells the client's cost from the rest.
# Rates are counted by the stand-in for both sides alike: calls from the arrival of the first
# to the answer of the last; so are the medians of the client's turnaround (from an answer to
# the next call) and of the stand-in's own time per call. --engine runs another build's
# orgvizor-cli (an older commit's, say) with this build's stand-in and tools. Needs GNU time
# (/usr/bin/time, Debian package "time").
set -euo pipefail

usage() {
  echo "usage: $0 BUILD_DIR [--companies N] [--rounds R] [--no-loop] [--client-loop] [--engine PATH] [--keep DIR]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
companies=3000
rounds=3
loop=1
client_loop=0
engine=
keep=
while [ $# -gt 0 ]; do
  case $1 in
    --companies) companies=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --no-loop) loop=0; shift ;;
    --client-loop) client_loop=1; shift ;;
    --engine) engine=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) usage ;;
  esac
done

standin=$build/tools/orgvizor-standin
client=${engine:-$build/src/app/orgvizor-cli}
for program in "$standin" "$client" "$build/bench/bench_standin_data" \
               "$build/bench/request_log_rate" "$build/bench/curl_post_loop" /usr/bin/time; do
  if [ ! -x "$program" ]; then
    echo "headless_run_bench: $program not found; build it first" >&2
    exit 1
  fi
done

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
standin_start "$standin" "$certs" "$work/data.json" "$work/standin" --keep-alive 1000000000
requests=$work/standin/requests.jsonl
host=localhost:$STANDIN_HTTPS_PORT

# The client's folder: every option off, and the session that the data file makes valid from
# the start.
folder=$work/client
bench_client_folder "$folder" Interval=0 ScanSites=0 DopOKVED=0 Licenses=0 SRO=0 Courts=0 \
  Transport=0

# Reads the run's output as it comes; takes the process's CPU ticks (utime + stime) when the
# first search starts and when the table is handed to the workbook conversion, and its
# VmRSS/VmHWM after every 1,000 companies and at the end. The pid file is written before the
# program starts, so it is there by the first line.
watch_run() {
  "${awk_lines[@]}" -v pidfile="$1" -v samples="$2" '
    function ticks(   line, parts) {
      getline line < stat; close(stat)
      sub(/^.*\) /, "", line); split(line, parts, " ")
      return parts[12] + parts[13]
    }
    function memory(label,   line, rss, hwm) {
      while ((getline line < status) > 0) {
        if (line ~ /^VmRSS:/) { split(line, f, " "); rss = f[2] }
        if (line ~ /^VmHWM:/) { split(line, f, " "); hwm = f[2] }
      }
      close(status)
      printf "%s %d rss_kb %d hwm_kb %d\n", label, cards, rss, hwm >> samples
    }
    NR == 1 { getline pid < pidfile; stat = "/proc/" pid "/stat"; status = "/proc/" pid "/status" }
    /: Получаем организации региона/ && !started { started = 1; first = ticks() }
    /: Загружаем карточку компании/ { if (++cards % 1000 == 0) memory("companies") }
    /: Запускаем формирование файла Excel/ { last = ticks(); memory("calls_done") }
    END { printf "cpu_ticks %d\n", last - first >> samples }
  '
}

# mawk reads its input in blocks unless told otherwise; the samples must be taken as the lines
# come.
awk_lines=(awk)
if awk -W version 2>&1 | grep -q mawk; then
  awk_lines=(awk -W interactive)
fi

# Prints the lines of the request log after line $1.
log_after() {
  tail -n +"$(($1 + 1))" "$requests"
}

# Posts the calls of round $1's engine run again with curl_post_loop ($3: through the program's
# HTTP client) and reports the rate next to the engine's.
run_loop() {
  local round=$1 label=$2 through=$3 before load own lcalls lwindow lrate lmismatched lfailed
  before=$(wc -l <"$requests")
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  own=$("$build/bench/curl_post_loop" --requests "$work/engine-$round.jsonl" --host "$host" \
    --ca "$certs/ca.pem" --cookie sid=bench-session --through-client "$through")
  log_after "$before" >"$work/loop-$round-$through.jsonl"
  read -r _ lcalls _ lwindow _ lrate _ lmismatched _ lfailed _ lturnaround _ lserver \
    < <("$build/bench/request_log_rate" "$work/loop-$round-$through.jsonl")
  echo "round $round $label: $lcalls calls, $lrate calls/s (window $lwindow ms);" \
    "median turnaround $lturnaround us, stand-in $lserver us;" \
    "$lmismatched mismatched, $lfailed failed; load before: $load"
  echo "  $own"
  awk -v a="$rate" -v b="$lrate" -v l="$label" \
    'BEGIN {printf "  engine rate / %s rate: %.1f %%\n", l, 100 * a / b}'
  awk -v e="$turnaround" -v es="$server" -v l="$lturnaround" -v ls="$lserver" -v n="$label" \
    'BEGIN {printf "  engine turnaround beyond the %s: %d us a call; call time engine / %s: %.1f %%\n", n, e - l, n, 100 * (l + ls) / (e + es)}'
}

hz=$(getconf CLK_TCK)
echo "stand-in data: $companies companies; machine: $(nproc) CPUs; $(date -u '+%Y-%m-%d %H:%M UTC')"
for round in $(seq "$rounds"); do
  rm -f "$folder"/data*.tab "$folder"/data*.xlsx "$folder"/log-*.txt
  printf 'sid=bench-session; Path=/\r\n' >"$folder/cookies.txt"
  samples=$work/samples-$round.txt
  : >"$samples"
  before=$(wc -l <"$requests")
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  ORGVIZOR_APP_HOST=$host ORGVIZOR_AUTH_HOST=$host ORGVIZOR_CA_FILE=$certs/ca.pem \
    /usr/bin/time -f '%e %U %S %M' -o "$work/time-$round.txt" \
    sh -c 'echo $$ >"$0"; exec "$@"' "$work/pid-$round" "$client" --dir "$folder" \
    --mode categories | watch_run "$work/pid-$round" "$samples"
  log_after "$before" >"$work/engine-$round.jsonl"
  read -r wall user sys maxrss <"$work/time-$round.txt"
  read -r _ calls _ window _ rate _ mismatched _ failed _ turnaround _ server \
    < <("$build/bench/request_log_rate" "$work/engine-$round.jsonl")
  cpu_ticks=$(awk '/^cpu_ticks/ {print $2}' "$samples")
  echo "round $round engine: $calls calls, $rate calls/s (window $window ms), CPU while calling" \
    "$(awk -v t="$cpu_ticks" -v hz="$hz" -v n="$calls" 'BEGIN {printf "%.2f s = %.1f ms per 1000 calls", t / hz, t / hz * 1e6 / n}'),"\
    "process: ${wall} s wall, ${user} s user, ${sys} s sys, peak RSS ${maxrss} KB;" \
    "median turnaround $turnaround us, stand-in $server us;" \
    "$mismatched mismatched, $failed failed; load before: $load"
  awk '/^companies|^calls_done/ {printf "  %s %s: VmRSS %d KB, VmHWM %d KB\n", $1, $2, $4, $6}' "$samples"
  if [ "$loop" -eq 1 ]; then
    run_loop "$round" "curl loop" 0
  fi
  if [ "$client_loop" -eq 1 ]; then
    run_loop "$round" "client loop" 1
  fi
done
