#!/usr/bin/env bash
# Runs the small, large and huge workloads as whole processes and prints, per
# workload, the output bytes, wall time, throughput, peak resident memory and
# peak over output. Usage: bench/workloads.sh [BINARY] [RUNS]
set -euo pipefail
binary=${1:-build/scenarios}
runs=${2:-3}
declare -A periods=([small]=10000 [large]=1000000 [huge]=1000000)
declare -A nodes=([small]=10 [large]=100 [huge]=1000)
printf '%-6s %14s %9s %9s %12s %10s\n' workload bytes wall_s MB/s peak_MiB peak/bytes
for name in small large huge; do
  args="7 ${periods[$name]} 10 4 ${nodes[$name]} true false 0 2.5 0.00002 1.5e-7 32 250kbps 16 0.5"
  walls=()
  peaks=()
  for _ in $(seq "$runs"); do
    # The output goes through a pipe to wc, as a consumer would read it.
    start=$EPOCHREALTIME
    report=$( { /usr/bin/time -v "$binary" $args | wc -c >/tmp/workload_bytes; } 2>&1 )
    walls+=("$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}')")
    peaks+=("$(awk -F': ' '/Maximum resident set size/ {print $2}' <<<"$report")")
  done
  bytes=$(cat /tmp/workload_bytes)
  wall=$(printf '%s\n' "${walls[@]}" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  peak_kb=$(printf '%s\n' "${peaks[@]}" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  awk -v n="$name" -v b="$bytes" -v w="$wall" -v p="$peak_kb" 'BEGIN {
    printf "%-6s %14.0f %9.3f %9.0f %12.1f %10.3f\n", n, b, w, (w > 0 ? b / w / 1e6 : 0), p / 1024, p * 1024 / b }'
done
rm -f /tmp/workload_bytes
