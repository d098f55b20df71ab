# Starts the stand-in directory service for a script and stops it when the script ends.
# Source it, then call
#   start_standin BUILD_DIR STATE_DIR
# which makes the test certificates in BUILD_DIR/test-certs, starts BUILD_DIR/tools/orgvizor-standin
# with the demo data, its request log and output in STATE_DIR, waits until it listens, and sets
#   https_port site_port certs standin_pid
# and exports the ORGVIZOR_* variables that point the programs at it. stop_standin stops it; an
# EXIT trap does so too.

standin_session_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

stop_standin() {
  if [ -n "${standin_pid:-}" ] && kill -0 "$standin_pid" 2>/dev/null; then
    kill -TERM "$standin_pid"
    wait "$standin_pid" || true
  fi
}

start_standin() {
  local build=$1 state=$2
  local standin=$build/tools/orgvizor-standin
  if [ ! -x "$standin" ]; then
    echo "$0: $standin not found; build it first" >&2
    return 1
  fi
  certs=$build/test-certs
  "$standin_session_tools/make-test-certs.sh" "$certs"
  mkdir -p "$state"
  "$standin" --data "$standin_session_tools/demo/standin-data.json" \
    --cert "$certs/server.pem" --key "$certs/server-key.pem" \
    --port 0 --site-port 0 \
    --port-file "$state/ports.txt" --log "$state/requests.jsonl" \
    >"$state/stdout.txt" 2>"$state/stderr.txt" &
  standin_pid=$!
  trap stop_standin EXIT

  # The port file appears, whole, once both servers listen.
  for _ in $(seq 200); do
    [ -s "$state/ports.txt" ] && break
    if ! kill -0 "$standin_pid" 2>/dev/null; then
      echo "$0: the stand-in did not start:" >&2
      cat "$state/stderr.txt" >&2
      return 1
    fi
    sleep 0.05
  done
  if [ ! -s "$state/ports.txt" ]; then
    echo "$0: the stand-in did not report its ports" >&2
    return 1
  fi
  read -r https_port site_port <"$state/ports.txt"
  export ORGVIZOR_APP_HOST=localhost:$https_port
  export ORGVIZOR_AUTH_HOST=localhost:$https_port
  export ORGVIZOR_SITE_HOST=sbis.ru
  export ORGVIZOR_CA_FILE=$certs/ca.pem
  echo "stand-in: https://localhost:$https_port (sites on http://127.0.0.1:$site_port)"
}
