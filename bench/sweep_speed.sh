#!/usr/bin/env bash
# scenario-sweep against the fastest hand-made pipeline on this machine:
# 3,000 small documents (period 100, wakeupfor 1 to 20, 10 to 50 nodes,
# simtime 100,000, 30 seeds), each compressed with zstd, made by
#   A: scenario-sweep run -j $(nproc)
#   B: xargs -P $(nproc) of sh -c "scenarios ... | zstd -q > FILE" (the
#      fastest by hand: dash, and no pipefail, so it would hide a failure)
# each RUNS times in turn (A B A B ...), the whole-process figures by
# /usr/bin/time; then `scenario-sweep summary` of those documents with -j 1
# and with -j $(nproc), RUNS times each in turn. Usage: bench/sweep_speed.sh [BUILD] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/scenario-sweep" init grid.txt
grid=(--grid grid.txt simtime=100000 wakeupevery=100 wakeupfor=1..20
      n_nodes=10,20,30,40,50 seed=1..30)
by_hand() {
  mkdir -p hand
  for seed in $(seq 1 30); do for nodes in 10 20 30 40 50; do for length in $(seq 1 20); do
    echo "$seed $length $nodes"
  done; done; done |
    xargs -P "$(nproc)" -n 3 sh -c "'$build/scenarios' \"\$0\" 100000 100 \"\$1\" \"\$2\" true false 0 2.5 0.00002 1.5e-7 32 250kbps 16 0.5 |
      zstd -q >hand/s\$0-w\$1-n\$2.json.zst"
}
for run in $(seq "$runs"); do
  rm -rf out hand
  /usr/bin/time -f "sweep   %e s wall, %U s user, %S s sys" \
    "$build/scenario-sweep" run --out out "${grid[@]}"
  start=$(date +%s.%N)
  by_hand
  echo "by hand $(echo "$(date +%s.%N) - $start" | bc) s wall"
done
[ "$(ls out/*.json.zst | wc -l)" = 3000 ] && [ "$(ls hand | wc -l)" = 3000 ]
# The study's summary of the same 3,000 documents, grouped over seeds, one
# document at a time and $(nproc) at a time.
for run in $(seq "$runs"); do
  for jobs in 1 "$(nproc)"; do
    /usr/bin/time -f "summary -j $jobs %e s wall, %U s user, %M KB" \
      "$build/scenario-sweep" summary --group-by --format csv -j "$jobs" out >/dev/null
  done
done
