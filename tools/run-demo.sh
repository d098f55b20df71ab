#!/usr/bin/env bash
# Runs the command-line client once against the stand-in directory service with the demo data:
#   tools/run-demo.sh BUILD_DIR OUT_DIR
# BUILD_DIR is a build tree holding tools/orgvizor-standin and src/app/orgvizor-cli. OUT_DIR
# is made afresh as the client's working folder; the stand-in's request log goes to
# OUT_DIR/standin/. The stand-in is stopped when the script ends, however it ends.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
out=$2

client=$build/src/app/orgvizor-cli
if [ ! -x "$client" ]; then
  echo "run-demo: $client not found; build it first" >&2
  exit 1
fi

rm -rf "$out"
mkdir -p "$out/standin"
out=$(cd "$out" && pwd)
for file in account.txt settings.ini cities.txt categories.txt okved.txt \
            selection1.txt selection2.txt inns.txt; do
  cp "$here/demo/$file" "$out/"
done

standin_dir=$out/standin
# shellcheck source=tools/standin-lib.sh
. "$here/standin-lib.sh"
standin_start_demo "$build" "$standin_dir"

client_status=0
"$client" --dir "$out" --mode categories || client_status=$?

standin_stop

shopt -s nullglob
tables=("$out"/data*.tab)
logs=("$out"/log-*.txt)
requests=$(wc -l <"$standin_dir/requests.jsonl")
flagged=$(grep -vc '"mismatches":\[\]' "$standin_dir/requests.jsonl" || true)
echo "client exit status: $client_status"
echo "table:       ${tables[*]:-(none written)}"
echo "run log:     ${logs[*]:-(none written)}"
echo "request log: $standin_dir/requests.jsonl ($requests requests, $flagged with mismatches)"
exit "$client_status"
