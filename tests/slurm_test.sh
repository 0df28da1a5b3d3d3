#!/usr/bin/env bash
# A sweep through a real single-node Slurm: starts munged, slurmctld and
# slurmd from a configuration written into a temporary folder (one node on
# 127.0.0.1 with this machine's CPUs and memory, no accounting), submits a
# small sweep with one task made to fail (and before, more slices than
# its MaxArraySize of 8), checks that the merge ran and
# named it, submits the same script again once the task can work, compares
# files and manifest with a local run of the same grid byte for byte, does
# so again for a study without documents; runs the grid again with slurm
# --wait --max-running 1, with status before, during and after, and stops a
# wait by SIGINT; and stops every daemon it
# started, by its pid.
# Usage: slurm_test.sh SCENARIO-SWEEP SCENARIOS (as root; status 77 skips)
set -u
sweep=$1
generator=$2
if [ "$(id -u)" != 0 ] || ! command -v slurmctld >/dev/null || ! command -v munged >/dev/null; then
  echo "skipped: needs root, slurm-wlm and munge" >&2
  exit 77
fi
work=$(mktemp -d /tmp/slurm-test.XXXXXX)
chmod 755 "$work"
daemons=()
stop_daemons() {
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${daemons[@]}"; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap stop_daemons EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Waits for a daemon's pid file, and records its pid.
started() {
  for _ in $(seq 100); do
    if [ -s "$1" ]; then
      daemons+=("$(cat "$1")")
      return 0
    fi
    sleep 0.1
  done
  echo "FAIL: no $1" >&2
  exit 1
}

# munge with a key of its own.
mkdir -p "$work/munge" "$work/munge-socket"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 2>/dev/null
chmod 700 "$work/munge"
chmod 755 "$work/munge-socket"
chmod 400 "$work/munge/munge.key"
chown -R munge:munge "$work/munge" "$work/munge-socket"
runuser -u munge -- /usr/sbin/munged --key-file="$work/munge/munge.key" \
  --socket="$work/munge-socket/munge.socket" --pid-file="$work/munge/munged.pid" \
  --log-file="$work/munge/munged.log" --seed-file="$work/munge/seed" || exit 1
started "$work/munge/munged.pid"

# Two free ports on loopback.
read -r ctld_port node_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
memory=$(($(awk '/MemTotal/ {print $2}' /proc/meminfo) / 1024 - 1024))
mkdir -p "$work/state" "$work/spool"
export SLURM_CONF=$work/slurm.conf
cat >"$SLURM_CONF" <<CONF
ClusterName=sweeptest
SlurmctldHost=localhost(127.0.0.1)
SlurmUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge-socket/munge.socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
MpiDefault=none
ReturnToService=2
MaxArraySize=8
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$(nproc) RealMemory=$memory State=UNKNOWN
PartitionName=sweeptest Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
/usr/sbin/slurmctld -f "$SLURM_CONF" || exit 1
started "$work/slurmctld.pid"
/usr/sbin/slurmd -f "$SLURM_CONF" -N localhost || exit 1
started "$work/slurmd.pid"
for _ in $(seq 100); do
  sinfo -h -o %t 2>/dev/null | grep -q idle && break
  sleep 0.2
done
sinfo -h -o %t | grep -q idle || { fail "the node is not up"; exit 1; }

# Waits until no job is left in the queue.
wait_for_queue() {
  for _ in $(seq 600); do
    [ -z "$(squeue -h 2>/dev/null)" ] && return 0
    sleep 0.2
  done
  fail "the jobs did not end: $(squeue)"
  return 1
}

cd "$work"
cat >flaky.sh <<FLAKY
#!/bin/sh
if [ "\$5" = 20 ] && [ -e $work/fail-now ]; then echo "scenarios: made to fail" >&2; exit 2; fi
exec $generator "\$@"
FLAKY
chmod +x flaky.sh
"$sweep" init grid.txt
# This Slurm takes arrays of 8 tasks at most: a ninth slice is refused, by
# name, before anything is written; the default slices stay within it.
"$sweep" slurm --out "$work/toomany" --slices 9 --grid grid.txt seed=1..20 2>toomany.log
[ $? = 2 ] && [ "$(cat toomany.log)" = "scenario-sweep: --slices 9: this Slurm's MaxArraySize is 8" ] ||
  fail "--slices past MaxArraySize: $(cat toomany.log)"
[ -e toomany ] && fail "a refused --slices made its folder"
"$sweep" slurm --out "$work/eight" --grid grid.txt seed=1..20 2>/dev/null || fail "slurm with the default slices"
grep -qx '#SBATCH --array=0-7' eight/sweep.sbatch || fail "the default slices past MaxArraySize: $(grep array eight/sweep.sbatch)"
grid=(--grid grid.txt --generator "$work/flaky.sh" simtime=10000 seed=1..6 wakeupfor=1,4 n_nodes=5,20)
touch fail-now
"$sweep" slurm --out "$work/cluster" --slices 4 --cpus-per-task 2 "${grid[@]}" --submit ||
  fail "slurm --submit"
wait_for_queue
grep -q "^scenario-sweep: failed: seed=1 wakeupfor=1 n_nodes=20, generator seed [0-9]*: scenarios: made to fail (exit status 2)$" \
  cluster/logs/slice-*.log || fail "no slice log names the failed task: $(cat cluster/logs/slice-*.log)"
grep -q "^scenario-sweep: 12 of 24 tasks done, 12 failed, 0 missing" cluster/logs/merge.log ||
  fail "the merge did not report the failures: $(cat cluster/logs/merge.log 2>&1)"
[ "$(grep -c '^scenario-sweep: failed: ' cluster/logs/merge.log)" = 10 ] ||
  fail "the merge did not name the first 10 failures alone"
grep -q "^scenario-sweep: \.\.\. and 2 more failed, each with its row in '$work/cluster/manifest.csv'$" cluster/logs/merge.log ||
  fail "the merge did not say how many more failed"
[ "$(grep -c ',failed,' cluster/manifest.csv)" = 12 ] || fail "the manifest's failed rows"
ls cluster | grep -q 'n_nodes-20' && fail "a failed task left a file"

# The same script again, once the task can work: only what is missing.
rm fail-now
before=$(stat -c %Y cluster/seed-1_wakeupfor-1_n_nodes-5.json.zst)
sbatch --quiet cluster/sweep.sbatch || fail "sbatch again"
wait_for_queue
grep -q "^scenario-sweep: 24 of 24 tasks done, 0 failed, 0 missing" cluster/logs/merge.log ||
  fail "the second merge: $(cat cluster/logs/merge.log 2>&1)"
[ "$(stat -c %Y cluster/seed-1_wakeupfor-1_n_nodes-5.json.zst)" = "$before" ] ||
  fail "a finished task was made again"
# What slice 0 made the first time it finds made the second.
first=$(sed -n 's/^scenario-sweep: slice 1\/4: \([0-9]*\) of [0-9]* tasks done (0 already).*/\1/p' cluster/logs/slice-0.log | head -n 1)
[ -n "$first" ] && [ "$first" -gt 0 ] && grep -q "($first already)" cluster/logs/slice-0.log ||
  fail "slice 0 did not skip its finished tasks: $(cat cluster/logs/slice-0.log)"
# Each attempt's log is kept: the first one's failures are still there.
grep -q "^scenario-sweep: failed: seed=1 wakeupfor=1 n_nodes=20, generator seed [0-9]*: scenarios: made to fail (exit status 2)$" \
  cluster/logs/slice-*.log || fail "the second attempt lost the first one's slice logs"
grep -q "^scenario-sweep: 12 of 24 tasks done, 12 failed, 0 missing" cluster/logs/merge.log ||
  fail "the second attempt lost the first one's merge log"
[ "$(grep -c '^--- job ' cluster/logs/slice-0.log)" = 2 ] || fail "slice 0's log does not tell the attempts apart"

"$sweep" run --out local "${grid[@]}" || fail "the local run"
rm -r cluster/logs cluster/sweep.sbatch cluster/merge.sbatch cluster/slurm-job.txt
diff -r local cluster || fail "the cluster's files and manifest differ from the local run's"

# Without --generator the array tasks run the built-in generator, as a
# local run does.
builtin=(--grid grid.txt simtime=10000 seed=1..4 n_nodes=5,20)
"$sweep" slurm --out "$work/builtin" --slices 2 "${builtin[@]}" --submit ||
  fail "slurm --submit with the built-in generator"
wait_for_queue
grep -q -e '--generator' builtin/sweep.sbatch && fail "the script names a generator"
grep -q "^scenario-sweep: 8 of 8 tasks done, 0 failed, 0 missing" builtin/logs/merge.log ||
  fail "the built-in generator's merge: $(cat builtin/logs/merge.log 2>&1)"
"$sweep" run --out builtin-local "${builtin[@]}" || fail "the local run, built in"
rm -r builtin/logs builtin/sweep.sbatch builtin/merge.sbatch builtin/slurm-job.txt
diff -r builtin-local builtin || fail "the built-in generator's files differ from the local run's"

# The submission queues the merge, on the array's account, after any end of
# its tasks: array task 0, cancelled while the array waits for its
# --dependency, leaves it be.
blocker=$(sbatch --parsable --hold --wrap true)
"$sweep" slurm --out "$work/held" --slices 3 --account sweepacct --dependency "afterany:$blocker" \
  "${builtin[@]}" --submit 2>held.log || fail "slurm --dependency --submit: $(cat held.log)"
job=$(cut -d' ' -f1 held/slurm-job.txt)
[ "$(squeue -h -n "sweep-held,sweep-held-merge-$job" -o '%j %a %E' | sort -u)" = "sweep-held sweepacct afterany:${blocker}(unfulfilled)
sweep-held-merge-$job sweepacct afterany:${job}_*(unfulfilled)" ] ||
  fail "the array and its merge as queued: $(squeue -h -o '%j %a %E')"
scancel "${job}_0"
scontrol release "$blocker"
wait_for_queue
# Dealt by cost, slice 1 holds two tasks of 20 nodes (1 and 7), the others
# one of 20 and two of 5 each.
grep -q "^scenario-sweep: 6 of 8 tasks done, 0 failed, 2 missing" held/logs/merge.log ||
  fail "the merge after a cancelled task 0: $(cat held/logs/merge.log 2>&1)"
# status names the cancelled task and the line that submits it again;
# that line, run as printed, makes what is missing.
"$sweep" status held >held-status.txt 2>&1
# A task cancelled while pending leaves no trace in the queue: unknown.
grep -qx "array tasks not completed: 0 UNKNOWN" held-status.txt &&
  grep -q "^slurm job $job (sweep-held): 2 of the array's 3 tasks in the queue: .* 0 failed; 1 unknown$" held-status.txt ||
  fail "status after a cancelled task 0: $(cat held-status.txt)"
again=$(sed -n 's/^submit them again: //p' held-status.txt)
[ "$again" = "sbatch --array=0 held/sweep.sbatch" ] || fail "the resubmission: '$again'"
$again >/dev/null || fail "$again"
wait_for_queue
grep -q "^scenario-sweep: 8 of 8 tasks done, 0 failed, 0 missing" held/logs/merge.log ||
  fail "the merge after the resubmission: $(cat held/logs/merge.log 2>&1)"
# Each slice's log ends with the run's line of its outcome.
for k in 0 1 2; do
  tail -n 1 "held/logs/slice-$k.log" | grep -q "^scenario-sweep: slice $((k + 1))/3: [0-9] of [0-9] tasks done (" ||
    fail "slice $k's log ends: $(tail -n 2 "held/logs/slice-$k.log")"
done

# A study without documents: the array's records, merged, are the local
# run's, and so are its manifest and summary.
nodocs=(--grid grid.txt simtime=1000 seed=1..5 wakeupfor=1,4 n_nodes=1,7,30 --no-documents)
"$sweep" slurm --out "$work/nodoc-cluster" --slices 3 "${nodocs[@]}" --submit ||
  fail "slurm --no-documents --submit"
wait_for_queue
"$sweep" run --out nodoc-local "${nodocs[@]}" || fail "the local run without documents"
rm -r nodoc-cluster/logs nodoc-cluster/sweep.sbatch nodoc-cluster/merge.sbatch nodoc-cluster/slurm-job.txt
diff -r nodoc-local nodoc-cluster || fail "without documents: the cluster's files differ from the local run's"
[ "$("$sweep" summary --group-by nodoc-cluster)" = "$("$sweep" summary --group-by nodoc-local)" ] ||
  fail "without documents: the summaries differ"
ls nodoc-cluster | grep -q '\.json' && fail "without documents: the cluster kept a document"

# status before, during and after slurm --wait --max-running 1, whose
# merged folder is the local run's; a stop signal while waiting leaves the
# job alone.
"$sweep" slurm --out "$work/waited" --slices 3 --max-running 1 "${grid[@]}" 2>/dev/null ||
  fail "slurm without --submit"
grep -qx '#SBATCH --array=0-2%1' waited/sweep.sbatch || fail "no cap on the array tasks at once"
"$sweep" status waited >status.txt
[ $? = 4 ] && [ "$(cat status.txt)" = "tasks: 24 in all, 0 done, 0 failed, 0 running, 24 missing" ] ||
  fail "status before the job: $(cat status.txt)"
"$sweep" slurm --out "$work/waited" --slices 3 --max-running 1 "${grid[@]}" --wait 2>wait.log &
waiting=$!
most=0 seen=""
while kill -0 "$waiting" 2>/dev/null; do
  running=$(squeue -h -r -t R -n sweep-waited 2>/dev/null | wc -l)
  [ "$running" -gt "$most" ] && most=$running
  [ -z "$seen" ] && "$sweep" status waited 2>/dev/null | grep -q '^slurm job [0-9]* (sweep-waited): .* in the queue' &&
    seen=yes
  sleep 0.2
done
wait "$waiting" || fail "slurm --wait: status $?: $(cat wait.log)"
[ "$most" = 1 ] || fail "$most array tasks ran at once with --max-running 1"
[ -n "$seen" ] || fail "status did not show the job while it ran"
grep -q "^scenario-sweep: job [0-9]*: .* in the queue" wait.log || fail "slurm --wait said no state: $(cat wait.log)"
tail -n 1 wait.log | grep -q "^scenario-sweep: 24 of 24 tasks done, 0 failed, 0 missing" ||
  fail "slurm --wait did not merge: $(cat wait.log)"
"$sweep" status --format csv waited >status.txt || fail "status after the job: $(cat status.txt)"
sed -n 2p status.txt | grep -q "^24,24,0,0,0,[0-9]*,sweep-waited,queue,3,0,0,3,0,0,0,$" ||
  fail "status after the job: $(cat status.txt)"
# Submitted by hand, the job is recorded by its first array task; a job
# Slurm no longer knows, or a Slurm out of reach, is said as such.
job=$(sbatch --parsable waited/sweep.sbatch)
wait_for_queue
[ "$(cat waited/slurm-job.txt)" = "$job sweep-waited 3" ] || fail "the array did not record its job $job"
"$sweep" status waited | grep -q "^slurm job $job (sweep-waited): 0 pending, 0 running, 3 completed, 0 failed in the queue$" ||
  fail "status of a job submitted by hand: $("$sweep" status waited)"
echo "999999 sweep-waited" >waited/slurm-job.txt
"$sweep" status waited >status.txt || fail "status of a forgotten job: status $?"
grep -q "^slurm job 999999 (sweep-waited): no longer in the queue; sacct: " status.txt ||
  fail "status of a forgotten job: $(cat status.txt)"
sed "s/^SlurmctldPort=.*/SlurmctldPort=$node_port/" "$SLURM_CONF" >down.conf
SLURM_CONF=$work/down.conf "$sweep" status waited >status.txt 2>status.err ||
  fail "status with Slurm out of reach: status $?"
grep -q "^slurm job 999999 (sweep-waited): cannot ask Slurm: squeue: " status.txt &&
  grep -q "^scenario-sweep: cannot ask Slurm: squeue: " status.err ||
  fail "status with Slurm out of reach: $(cat status.txt status.err)"
rm -r waited/logs waited/sweep.sbatch waited/merge.sbatch waited/slurm-job.txt
diff -r local waited || fail "the waited folder differs from the local run's"

cat >slow.sh <<SLOW
#!/bin/sh
sleep 60
SLOW
chmod +x slow.sh
env --default-signal=INT "$sweep" slurm --out "$work/stopped" --generator "$work/slow.sh" seed=1 \
  --grid grid.txt --wait 2>stop.log &
waiting=$!
for _ in $(seq 100); do grep -q "^scenario-sweep: job " stop.log && break; sleep 0.1; done
kill -INT "$waiting"
wait "$waiting"
[ $? = 130 ] || fail "a stopped wait did not end by SIGINT: $(cat stop.log)"
job=$(cut -d' ' -f1 stopped/slurm-job.txt)
grep -q "^scenario-sweep: stopped waiting; job $job goes on (scancel $job cancels it); follow it with: scenario-sweep status $work/stopped$" stop.log ||
  fail "a stopped wait did not say how to follow the job: $(cat stop.log)"
[ -n "$(squeue -h -j "$job" -t PD,R)" ] || fail "a stopped wait cancelled the job"
scancel "$job"
wait_for_queue

[ "$failures" = 0 ] && echo "the sweep ran on Slurm as it runs here"
exit "$((failures > 0))"
