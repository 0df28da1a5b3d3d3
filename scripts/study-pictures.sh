#!/usr/bin/env bash
# Makes the README's two study pictures from its example sweep:
# docs/study-first-meeting.svg and docs/study-cdf.svg.
# Usage: scripts/study-pictures.sh [BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/scenario-sweep" init grid.txt
"$build/scenario-sweep" run --grid grid.txt --out study \
  seed=1..20 wakeupfor=1..5 n_nodes=10,20,50 simtime=10000
"$build/scenario-sweep" plot study --x duty_cycle --y first_meeting_mean \
  --by n_nodes >"$root/docs/study-first-meeting.svg"
"$build/scenario-sweep" plot study --cdf first_meeting --by wakeupfor \
  >"$root/docs/study-cdf.svg"
