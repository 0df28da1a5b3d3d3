#!/usr/bin/env bash
# A study's arithmetic alone against the sweep, in one sitting: for 10^5 and
# 10^6 tiny tasks (seed=1..10 or 1..100, simtime=10000 wakeupevery=1000
# wakeupfor=1..100 n_nodes=10 datasize=1..100), in turn RUNS times each,
#   limit: BUILD/study_limit on all the processors
#   sweep: scenario-sweep run --no-documents, then summary --group-by
# with /usr/bin/time -v's wall, user + system time and peak resident memory
# (the sweep's two processes: the walls and times added, the larger peak),
# and prints each one's medians.  Usage: bench/study_limit.sh [BUILD] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/scenario-sweep" init grid.txt

# Prints "WALL CPU PEAK_KB" of the /usr/bin/time -v report in file $1.
measure() {
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, t, ":"); w = 0
                               for (i = 1; i <= n; ++i) w = w * 60 + t[i] }
    /User time/ { c += $2 } /System time/ { c += $2 }
    /Maximum resident/ { m = $2 }
    END { printf "%.3f %.3f %d\n", w, c, m }' "$1"
}

for seeds in 10 100; do
  tasks=$((seeds * 10000))
  : > "limit.$tasks" && : > "sweep.$tasks"
  for run in $(seq "$runs"); do
    /usr/bin/time -v -o t.limit "$build/study_limit" "$seeds" 100 100 \
      10000 1000 10 > limit.csv
    measure t.limit >> "limit.$tasks"
    rm -rf out
    /usr/bin/time -v -o t.run "$build/scenario-sweep" run --grid grid.txt \
      --out out --no-documents "seed=1..$seeds" simtime=10000 \
      wakeupevery=1000 wakeupfor=1..100 n_nodes=10 datasize=1..100 > /dev/null
    /usr/bin/time -v -o t.summary "$build/scenario-sweep" summary out \
      --group-by --format csv > groups.csv
    paste -d' ' <(measure t.run) <(measure t.summary) |
      awk '{ printf "%.3f %.3f %d %.3f %.3f\n", $1 + $4, $2 + $5,
             ($3 > $6 ? $3 : $6), $1, $4 }' >> "sweep.$tasks"
    [ "$(wc -l < limit.csv)" = 10001 ] && [ "$(wc -l < groups.csv)" = 10001 ]
  done
  for kind in limit sweep; do
    # The medians of each column over the runs.
    awk -v kind="$kind" -v tasks="$tasks" '
      { for (i = 1; i <= NF; ++i) v[i, NR] = $i; nf = NF }
      END {
        for (i = 1; i <= nf; ++i) {
          for (a = 1; a <= NR; ++a) x[a] = v[i, a]
          for (a = 1; a <= NR; ++a) for (b = a + 1; b <= NR; ++b)
            if (x[b] < x[a]) { t = x[a]; x[a] = x[b]; x[b] = t }
          m[i] = NR % 2 ? x[(NR + 1) / 2] : (x[NR / 2] + x[NR / 2 + 1]) / 2
        }
        printf "%s %d tasks: %.2f s wall, %.2f s user+sys, %.1f MiB peak",
               kind, tasks, m[1], m[2], m[3] / 1024
        if (nf > 3) printf " (run %.2f s + summary %.2f s wall)", m[4], m[5]
        printf " [medians of %d]\n", NR
      }' "$kind.$tasks"
  done
done
