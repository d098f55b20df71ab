#!/usr/bin/env bash
# Starts the window under Xvfb against the stand-in directory service with the demo data, runs
# the demo harvest from "СТАРТ" and saves a picture of the window when the run has ended:
#   scripts/window-screenshot.sh [OUT_PNG]        (default docs/window.png)
# Installs Xvfb when it is missing, and builds first. The window runs with Russian regional
# settings, as its users have them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-docs/window.png}
case $out in /*) ;; *) out=$root/$out ;; esac

scripts/install-deps.sh
if ! command -v xvfb-run >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y --no-install-recommends xvfb xauth fonts-dejavu-core
fi
scripts/build.sh build

# The window works in its own folder: give it a copy of the program and the demo files.
work=$(mktemp -d)
cp build/src/app/orgvizor "$work/"
for file in account.txt settings.ini cities.txt categories.txt okved.txt \
            selection1.txt selection2.txt inns.txt; do
  cp "tools/demo/$file" "$work/"
done

# shellcheck source=tools/standin-lib.sh
. tools/standin-lib.sh
standin_start_demo "$root/build" "$work/standin"

mkdir -p "$(dirname "$out")"
LANG=ru_RU.UTF-8 LC_ALL= xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
  "$work/orgvizor" --screenshot "$out" --after-run
standin_stop
echo "window picture: $out (working folder $work)"
