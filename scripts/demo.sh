#!/usr/bin/env bash
# Installs what is needed, builds, and runs the demo harvest against the stand-in directory
# service on loopback. No account and no network are needed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
tools/run-demo.sh "$PWD/build" "$PWD/demo-run"
