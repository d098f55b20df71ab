#!/usr/bin/env bash
# Starts the window under Xvfb against the stand-in directory service with the demo data, runs
# the demo harvest from "СТАРТ" and saves a picture of the window when the run has ended:
#   scripts/window-screenshot.sh [OUT_PNG]        (default docs/window.png)
# With FILTER, instead of a run it shows the activity-code tab with FILTER typed into its filter:
#   scripts/window-screenshot.sh docs/window-filter.png программ
# Installs Xvfb when it is missing, and builds first. The window runs with Russian regional
# settings, as its users have them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-docs/window.png}
# After a run, or the activity codes that FILTER finds.
shot=(--after-run)
[ -z "${2:-}" ] || shot=(--okved-filter "$2")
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

# The activity-code picture shows the shipped classifier, with two codes that the filter
# "программ" finds selected.
if [ -n "${2:-}" ]; then
  cp data/okved.txt "$work/"
  grep -E '=(58\.29|62\.01)'$'\r''?$' data/okved.txt | cut -d= -f1 >"$work/selection3.txt"
fi

# shellcheck source=tools/standin-lib.sh
. tools/standin-lib.sh
standin_start_demo "$root/build" "$work/standin"

mkdir -p "$(dirname "$out")"
LANG=ru_RU.UTF-8 LC_ALL= xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
  "$work/orgvizor" --screenshot "$out" "${shot[@]}"
standin_stop
echo "window picture: $out (working folder $work)"
