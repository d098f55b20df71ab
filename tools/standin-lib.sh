# Starts and stops the stand-in directory service from a shell script. Source it, then:
#   standin_start STANDIN_PROGRAM CERT_DIR DATA_FILE LOG_DIR [extra stand-in options...]
#   standin_stop
# standin_start runs the stand-in on free ports with the certificates of CERT_DIR (made by
# make-test-certs.sh), writes its port file, output and request log (requests.jsonl) into
# LOG_DIR, waits until it listens and sets STANDIN_PID, STANDIN_HTTPS_PORT and
# STANDIN_SITE_PORT. It returns 1, with the stand-in's messages on standard error, when the
# stand-in does not come up. standin_stop ends it, if it still runs.

standin_start() {
  local program=$1 certs=$2 data=$3 dir=$4
  shift 4
  mkdir -p "$dir"
  rm -f "$dir/ports.txt"
  "$program" --data "$data" \
    --cert "$certs/server.pem" --key "$certs/server-key.pem" \
    --port 0 --site-port 0 \
    --port-file "$dir/ports.txt" --log "$dir/requests.jsonl" "$@" \
    >"$dir/stdout.txt" 2>"$dir/stderr.txt" &
  STANDIN_PID=$!
  # The port file appears, whole, once both servers listen; reading a large data set (100,000
  # companies: 200 MB) takes minutes on a busy machine, so wait while the stand-in lives.
  local _
  for _ in $(seq 12000); do
    [ -s "$dir/ports.txt" ] && break
    if ! kill -0 "$STANDIN_PID" 2>/dev/null; then
      echo "the stand-in did not start:" >&2
      cat "$dir/stderr.txt" >&2
      return 1
    fi
    sleep 0.05
  done
  if [ ! -s "$dir/ports.txt" ]; then
    echo "the stand-in did not report its ports" >&2
    return 1
  fi
  read -r STANDIN_HTTPS_PORT STANDIN_SITE_PORT <"$dir/ports.txt"
}

standin_stop() {
  if [ -n "${STANDIN_PID:-}" ] && kill -0 "$STANDIN_PID" 2>/dev/null; then
    kill -TERM "$STANDIN_PID"
    wait "$STANDIN_PID" || true
  fi
}

# The demo set-up shared by the demo and the window picture:
#   standin_start_demo BUILD_DIR STATE_DIR
# makes the test certificates in BUILD_DIR/test-certs, starts BUILD_DIR/tools/orgvizor-standin
# with the demo data (state in STATE_DIR), stops it when the script exits, and exports the
# ORGVIZOR_* variables that point the programs at it.
standin_start_demo() {
  local build=$1 state=$2
  local tools
  tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  local program=$build/tools/orgvizor-standin
  if [ ! -x "$program" ]; then
    echo "$program not found; build it first" >&2
    return 1
  fi
  local certs=$build/test-certs
  "$tools/make-test-certs.sh" "$certs"
  trap standin_stop EXIT
  standin_start "$program" "$certs" "$tools/demo/standin-data.json" "$state" || return 1
  standin_export_env "$certs/ca.pem"
  echo "stand-in: https://localhost:$STANDIN_HTTPS_PORT (sites on http://127.0.0.1:$STANDIN_SITE_PORT)"
}

# Exports the ORGVIZOR_* variables that point the programs at the stand-in that runs, with the
# CA file CA (as the program is to open it) as the one it trusts.
standin_export_env() {
  export ORGVIZOR_APP_HOST=localhost:$STANDIN_HTTPS_PORT
  export ORGVIZOR_AUTH_HOST=localhost:$STANDIN_HTTPS_PORT
  export ORGVIZOR_SITE_HOST=sbis.ru
  export ORGVIZOR_CA_FILE=$1
}
