#!/usr/bin/env bash
# Times scenario-view stats --summary over many small documents: one file at
# a time, -j JOBS in one process, and the files split by hand over JOBS
# processes; prints the median wall times of RUNS runs and their ratios, and
# checks that the three give the same rows.
# Usage: bench/view_jobs.sh [VIEW] [SCENARIOS] [FILES] [JOBS] [RUNS]
set -euo pipefail
view=${1:-build/scenario-view}
scenarios=${2:-build/scenarios}
files=${3:-3000}
jobs=${4:-15}
runs=${5:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Documents of 20 nodes x 200 periods (about 180 KB each), seed by seed.
seq 1 "$files" | xargs -P "$(nproc)" -I{} sh -c \
  "'$scenarios' {} 2000 10 4 20 true false 0 2.5 0.00002 1.5e-7 32 250kbps 16 0.5 > '$work/s{}.json'"
ls "$work"/s*.json | sort -V >"$work/list"
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
time_of() {  # prints the wall seconds of the command
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}'
}
one() { xargs -a "$work/list" "$view" stats --summary --format csv --no-header >"$work/one.csv"; }
parallel() {
  xargs -a "$work/list" "$view" stats --summary --format csv --no-header -j "$jobs" \
    >"$work/parallel.csv"
}
by_hand() {
  split -n "l/$jobs" "$work/list" "$work/part."
  ls "$work"/part.* | xargs -P "$jobs" -I{} sh -c \
    "xargs -a {} '$view' stats --summary --format csv --no-header > {}.csv"
  cat "$work"/part.*.csv >"$work/by_hand.csv"
  rm -f "$work"/part.*
}
declare -A walls
for run in $(seq "$runs"); do
  for how in one parallel by_hand; do
    walls[$how]+="$(time_of "$how") "
  done
done
for how in parallel by_hand; do
  cmp -s <(sort "$work/one.csv") <(sort "$work/$how.csv") ||
    { echo "view_jobs: $how gives other rows than one file at a time" >&2; exit 1; }
done
cmp -s "$work/one.csv" "$work/parallel.csv" ||
  { echo "view_jobs: -j gives the rows in another order" >&2; exit 1; }
one=$(tr ' ' '\n' <<<"${walls[one]}" | grep . | median)
par=$(tr ' ' '\n' <<<"${walls[parallel]}" | grep . | median)
hand=$(tr ' ' '\n' <<<"${walls[by_hand]}" | grep . | median)
awk -v f="$files" -v j="$jobs" -v o="$one" -v p="$par" -v h="$hand" 'BEGIN {
  printf "%d files: one at a time %.2f s, -j %d %.2f s, %d processes by hand %.2f s\n", f, o, j, p, j, h
  printf "-j %d against by hand: %.2f; against one at a time: %.2f\n", j, p / h, p / o }'
