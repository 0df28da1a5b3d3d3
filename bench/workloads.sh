#!/usr/bin/env bash
# Runs the workloads as whole processes and prints, per workload and output
# (into a pipe that wc drains, and into /dev/null), the output bytes, wall
# time, throughput, peak resident memory and peak over output.
# Usage: bench/workloads.sh [BINARY] [RUNS]
set -euo pipefail
binary=${1:-build/scenarios}
runs=${2:-3}
names=(small large huge nodes nodes1)
declare -A simtime=([small]=10000 [large]=1000000 [huge]=1000000 [nodes]=0 [nodes1]=1)
declare -A nodes=([small]=10 [large]=100 [huge]=1000 [nodes]=1000000 [nodes1]=500000)
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
printf '%-7s %-9s %14s %9s %9s %12s %10s\n' workload output bytes wall_s MB/s peak_MiB peak/bytes
for name in "${names[@]}"; do
  args="7 ${simtime[$name]} 10 4 ${nodes[$name]} true false 0 2.5 0.00002 1.5e-7 32 250kbps 16 0.5"
  bytes=$("$binary" $args | wc -c)
  for output in pipe /dev/null; do
    walls=()
    peaks=()
    for _ in $(seq "$runs"); do
      start=$EPOCHREALTIME
      if [ "$output" = pipe ]; then
        report=$( { /usr/bin/time -v "$binary" $args | wc -c >/dev/null; } 2>&1 )
      else
        report=$( { /usr/bin/time -v "$binary" $args >/dev/null; } 2>&1 )
      fi
      walls+=("$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}')")
      peaks+=("$(awk -F': ' '/Maximum resident set size/ {print $2}' <<<"$report")")
    done
    wall=$(printf '%s\n' "${walls[@]}" | median)
    peak_kb=$(printf '%s\n' "${peaks[@]}" | median)
    awk -v n="$name" -v o="$output" -v b="$bytes" -v w="$wall" -v p="$peak_kb" 'BEGIN {
      printf "%-7s %-9s %14.0f %9.3f %9.0f %12.1f %10.3f\n", n, o, b, w, (w > 0 ? b / w / 1e6 : 0), p / 1024, p * 1024 / b }'
  done
done
