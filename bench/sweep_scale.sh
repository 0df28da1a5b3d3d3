#!/usr/bin/env bash
# scenario-sweep and scenario-view at scale, in one sitting, each figure the
# median of RUNS runs taken in turn (A B A B ...) by /usr/bin/time: wall
# seconds, processor seconds (user + system), peak resident memory and, for
# a run, the folder's bytes on disk.
#   1. `run` then `summary --group-by` of 6,000 and of 60,000 tiny tasks
#      (10 nodes x 10 periods) and of the 3,000-document study of
#      bench/sweep_speed.sh, by today's path (a generator process per task,
#      `--generator`; the summary from the documents, `--from-documents`
#      where `help summary` offers it) and by the new one (the default run,
#      `--no-documents` where `help run` offers it; the default summary).
#      Where the program has neither option the two paths differ only by
#      --generator, and both are shown all the same.
#   2. Planning a grid of 1,000,000 points of one seed: `slurm` without
#      --submit, which plans every task and writes a script, runs nothing.
#   3. `scenario-view stats` of 6,000 documents of 25 KB (10 nodes x 50
#      periods): -j 1, -j JOBS, and the files split by hand over JOBS
#      processes; the three give the same rows.
# Usage: bench/sweep_scale.sh [BUILD] [RUNS] [JOBS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
jobs=${3:-15}
sweep=$build/scenario-sweep
view=$build/scenario-view
scenarios=$build/scenarios
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$sweep" init grid.txt

run_help=$("$sweep" help run)
summary_help=$("$sweep" help summary)
offers() { grep -q -- "$2" <<<"$1"; }
new_run=()
offers "$run_help" --no-documents && new_run=(--no-documents)
old_summary=()
offers "$summary_help" --from-documents && old_summary=(--from-documents)

median() { sort -g | awk 'NF {a[++n] = $1} END {print a[int((n + 1) / 2)]}'; }
declare -A figures  # "case|column" -> the runs' figures, one a line
# Runs the command once under /usr/bin/time and adds its figures to `case`.
measure() {
  local case=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o time.txt "$@" >/dev/null 2>err.txt || {
    echo "sweep_scale: $case failed: $(tail -1 err.txt)" >&2
    exit 1
  }
  read -r wall user sys rss <time.txt
  figures[$case|wall]+="$wall"$'\n'
  figures[$case|cpu]+="$(awk -v u="$user" -v s="$sys" 'BEGIN {print u + s}')"$'\n'
  figures[$case|rss]+="$rss"$'\n'
}
disk() { figures[$1|disk]+="$(du -sb "$2" | cut -f1)"$'\n'; }
cases=()
row() {  # prints a case's medians
  local c=$1 wall cpu rss bytes
  wall=$(median <<<"${figures[$c|wall]}")
  cpu=$(median <<<"${figures[$c|cpu]}")
  rss=$(median <<<"${figures[$c|rss]}")
  bytes=$(median <<<"${figures[$c|disk]:-0}")
  awk -v c="$c" -v w="$wall" -v p="$cpu" -v r="$rss" -v d="$bytes" 'BEGIN {
    printf "%-44s %9.2f %9.2f %9.1f %12s\n", c, w, p, r / 1024,
      (d > 0 ? sprintf("%.1f", d / 1048576) : "-") }'
}

# 1. Three sweeps, each by both paths.
tiny=(--grid grid.txt simtime=100 wakeupevery=10 wakeupfor=4 n_nodes=10)
study=(--grid grid.txt simtime=100000 wakeupevery=100 wakeupfor=1..20
       n_nodes=10,20,30,40,50 seed=1..30)
sweeps=("6000 tiny|${tiny[*]} seed=1..6000"
        "60000 tiny|${tiny[*]} seed=1..60000"
        "3000 study|${study[*]}")
for run in $(seq "$runs"); do
  for entry in "${sweeps[@]}"; do
    name=${entry%%|*}
    read -r -a grid <<<"${entry#*|}"
    for path in today new; do
      rm -rf out
      if [ "$path" = today ]; then
        measure "$name, run, today" "$sweep" run --out out --generator "$scenarios" "${grid[@]}"
        disk "$name, run, today" out
        measure "$name, summary, today" "$sweep" summary --group-by "${old_summary[@]}" out
      else
        measure "$name, run, new" "$sweep" run --out out "${new_run[@]}" "${grid[@]}"
        disk "$name, run, new" out
        measure "$name, summary, new" "$sweep" summary --group-by out
      fi
    done
  done
done
for entry in "${sweeps[@]}"; do
  for step in run summary; do
    for path in today new; do cases+=("${entry%%|*}, $step, $path"); done
  done
done
rm -rf out

# 2. Planning a million points.
million=(--grid grid.txt seed=1 simtime=100 wakeupevery=1000 wakeupfor=1..1000
         n_nodes=1..1000)
for run in $(seq "$runs"); do
  rm -rf planned
  measure "plan 1,000,000 points (slurm, no submit)" "$sweep" slurm --out planned "${million[@]}"
done
cases+=("plan 1,000,000 points (slurm, no submit)")
rm -rf planned

# 3. stats of many small documents.
mkdir docs
seq 1 6000 | xargs -P "$jobs" -I{} sh -c \
  "'$scenarios' {} 500 10 4 10 true false 0 2.5 0.00002 1.5e-7 32 250kbps 16 0.5 > docs/s{}.json"
ls docs/s*.json | sort -V >list
one() { xargs -a list "$view" stats -j 1 >one.txt; }
parallel() { xargs -a list "$view" stats -j "$jobs" >parallel.txt; }
by_hand() {
  split -n "l/$jobs" list part.
  ls part.* | xargs -P "$jobs" -I{} sh -c "xargs -a {} '$view' stats > {}.txt"
  cat part.*.txt >by_hand.txt
  rm -f part.*
}
export -f one parallel by_hand
export view jobs
for run in $(seq "$runs"); do
  measure "stats of 6,000 x 25 KB, -j 1" bash -c one
  measure "stats of 6,000 x 25 KB, -j $jobs" bash -c parallel
  measure "stats of 6,000 x 25 KB, by hand x $jobs" bash -c by_hand
done
cmp -s one.txt parallel.txt ||
  { echo "sweep_scale: -j $jobs gives another report than -j 1" >&2; exit 1; }
cases+=("stats of 6,000 x 25 KB, -j 1" "stats of 6,000 x 25 KB, -j $jobs"
        "stats of 6,000 x 25 KB, by hand x $jobs")

printf "%-44s %9s %9s %9s %12s\n" "median of $runs" "wall s" "cpu s" "peak MiB" "disk MiB"
for c in "${cases[@]}"; do row "$c"; done
