#!/usr/bin/env bash
# 60,000 tiny tasks (10 nodes of 10 periods, one seed each) made by
# scenario-sweep run -j $(nproc), in turn (A B A B ...), RUNS times each:
#   A: the built-in generator, in the sweep's own workers
#   B: --generator BUILD/scenarios, one process a task
# with the whole-process figures of /usr/bin/time: wall, user and system
# processor time, peak resident memory. Usage: bench/sweep_tiny.sh [BUILD] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/scenario-sweep" init grid.txt
grid=(--grid grid.txt simtime=100 wakeupevery=10 wakeupfor=4 n_nodes=10
      seed=1..60000 -j "$(nproc)")
for run in $(seq "$runs"); do
  for kind in built-in program; do
    rm -rf out
    more=()
    [ "$kind" = program ] && more=(--generator "$build/scenarios")
    /usr/bin/time -f "$kind %e s wall, %U s user, %S s sys, %M kB peak" \
      "$build/scenario-sweep" run --out out "${grid[@]}" "${more[@]}"
    [ "$(ls out | grep -c '\.json\.zst$')" = 60000 ]
  done
done
