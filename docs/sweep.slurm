#!/bin/bash
# A sweep of scenarios over a Slurm array job: one scenario per task, since
# each is independent, then one summary once every task has ended.
#
#   sbatch docs/sweep.slurm            (from the project's root)
#
# The grid is SEEDS x NODES; task i makes the scenario of its pair and writes
# it, compressed with zstd, to $OUT/s<seed>-n<nodes>.json.zst. The array's
# size must be the grid's: 20 seeds x 3 node counts = 60 tasks, 0 to 59.
#SBATCH --job-name=scenarios-sweep
#SBATCH --array=0-59
#SBATCH --cpus-per-task=1
#SBATCH --mem=2G
#SBATCH --time=00:10:00
#SBATCH --output=sweep-%A_%a.log
set -euo pipefail

SEEDS=($(seq 1 20))
NODES=(10 20 50)
OUT=${OUT:-sweep}
SCENARIOS=${SCENARIOS:-./build/scenarios}
VIEW=${VIEW:-./build/scenario-view}

if [ "${1:-}" = "--summary" ]; then
  # Run by the dependent job below, after every task of the array.
  "$VIEW" stats --summary --format csv "$OUT"/*.json.zst >"$OUT.csv"
  exit 0
fi

task=${SLURM_ARRAY_TASK_ID:?run this with sbatch}
seed=${SEEDS[$((task / ${#NODES[@]}))]}
nodes=${NODES[$((task % ${#NODES[@]}))]}
mkdir -p "$OUT"
# Written under a temporary name and renamed, so that a file that exists is
# whole.
"$SCENARIOS" "$seed" 100000 10 4 "$nodes" true false 0 2.5 0.00002 1.5e-7 32 250kbps 16 0.5 |
  zstd -q >"$OUT/.s$seed-n$nodes.json.zst.$task"
mv "$OUT/.s$seed-n$nodes.json.zst.$task" "$OUT/s$seed-n$nodes.json.zst"

# The last task to start queues the summary, to run when the array is done.
if [ "$task" -eq "${SLURM_ARRAY_TASK_MAX:-59}" ]; then
  sbatch --dependency="afterok:$SLURM_ARRAY_JOB_ID" --job-name=scenarios-summary \
    --output="$OUT-summary.log" --wrap="bash docs/sweep.slurm --summary"
fi
