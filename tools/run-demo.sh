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

standin=$build/tools/orgvizor-standin
client=$build/src/app/orgvizor-cli
for program in "$standin" "$client"; do
  if [ ! -x "$program" ]; then
    echo "run-demo: $program not found; build it first" >&2
    exit 1
  fi
done

certs=$build/test-certs
"$here/make-test-certs.sh" "$certs"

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
trap standin_stop EXIT
if ! standin_start "$standin" "$certs" "$here/demo/standin-data.json" "$standin_dir"; then
  echo "run-demo: stand-in failed" >&2
  exit 1
fi
https_port=$STANDIN_HTTPS_PORT
site_port=$STANDIN_SITE_PORT
echo "stand-in: https://localhost:$https_port (sites on http://127.0.0.1:$site_port)"

client_status=0
ORGVIZOR_APP_HOST=localhost:$https_port \
ORGVIZOR_AUTH_HOST=localhost:$https_port \
ORGVIZOR_SITE_HOST=sbis.ru \
ORGVIZOR_CA_FILE=$certs/ca.pem \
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
