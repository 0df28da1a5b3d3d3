#!/usr/bin/env bash
# scenario-sweep end to end: typing slips refused before anything runs, a
# failing task reported with no file left, an interrupted or killed run
# resumed to the same files and manifest as one uninterrupted, another grid
# refused, every compression read back as the generator's own output.
# Usage: sweep_cli_test.sh SCENARIO-SWEEP SCENARIOS
set -u
sweep=$1
generator=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
cd "$work"
# This machine's Slurm, if it has one, is none of this test's: scontrol
# answers Slurm's default.
mkdir fake-slurm
printf '#!/bin/sh\necho "MaxArraySize = 1001"\n' >fake-slurm/scontrol
chmod +x fake-slurm/scontrol
export PATH="$work/fake-slurm:$PATH"
"$sweep" init grid.txt || fail "init"
"$sweep" init grid.txt 2>/dev/null && fail "init overwrote a file"
small=(--grid grid.txt simtime=1000 seed=1..4 wakeupfor=1,4 n_nodes=3,5)

# Each slip: status 2, one line naming the parameter and the value, nothing
# made.
while IFS='|' read -r setting message; do
  # shellcheck disable=SC2086 # a row may hold several settings
  out=$("$sweep" run --out slips "${small[@]}" $setting 2>&1)
  status=$?
  [ "$status" = 2 ] || fail "$setting: status $status"
  [ "$out" = "scenario-sweep: $message" ] || fail "$setting: '$out'"
  [ -e slips ] && fail "$setting: made the folder"
done <<'SLIPS'
wakeupevery=1e2|wakeupevery: not a whole decimal number: '1e2'
wakeupevery=4.5|wakeupevery: not a whole decimal number: '4.5'
wakeupevery=-3|wakeupevery: not a whole decimal number: '-3'
n_nodes=0x10|n_nodes: not a whole decimal number: '0x10'
extended=True|extended: neither true nor false: 'True'
pon=20uW|pon: not a decimal number: '20uW'
pon=4.9e-324|pon: underflows the range of a double: '4.9e-324'
pon=1e400|pon: outside the range of a double: '1e400'
wakeupfor=20|wakeupfor=20 is longer than wakeupevery=10
seeds=same seed=0,1|seed: 0 and 1 seed the C library's generator alike and give the same schedules; keep one of them
pon=1e307 simtime=1000000 wakeupevery=1000000|pon=1e307: the energy of n_nodes=5 over simtime=1000000 overflows a double (power times time, summed over the nodes); keep poff's and pon's magnitudes below 1.8e+301
SLIPS
# Each slip of the command line: status 1, the message, then the usage on
# standard error; nothing made.
while IFS='|' read -r words message; do
  # shellcheck disable=SC2086 # a row is several words, or none
  err=$("$sweep" $words 2>&1 >/dev/null)
  status=$?
  [ "$status" = 1 ] || fail "$words: status $status"
  [ "$(echo "$err" | head -1)" = "scenario-sweep: $message" ] ||
    fail "$words: '$(echo "$err" | head -1)'"
  echo "$err" | sed -n 2p | grep -q '^Usage: scenario-sweep' ||
    fail "$words: no usage"
done <<'USAGE'
|no command
run --out slips --slices 3|unknown option '--slices'
run --out slips -j 0 seed=1|-j takes a whole number from 1 to 1024: '0'
plot slips --x n_nodes|plot needs --x and --y, --cdf or --hazard
USAGE
[ -e slips ] && fail "a slip of the command line made the folder"
[ "$("$sweep" init -)" = "$("$sweep" init)" ] || fail "init - is not standard output"
printf 'seed = 1\n' >partial.txt
out=$("$sweep" run --out slips --grid partial.txt 2>&1)
[ "$out" = "scenario-sweep: simtime: not given (every parameter needs its values; 'scenario-sweep init' writes a grid with them all)" ] ||
  fail "missing parameter: '$out'"
# A folder that cannot be made is an output error, for run and slurm alike.
for action in run slurm; do
  out=$("$sweep" "$action" --out /dev/null/sweep "${small[@]}" 2>&1)
  status=$?
  [ "$status" = 3 ] || fail "$action into /dev/null/sweep: status $status"
  case "$out" in
    "scenario-sweep: cannot make the folder '/dev/null/sweep"*": Not a directory") ;;
    *) fail "$action into /dev/null/sweep: '$out'" ;;
  esac
done

# A whole run: one file a task, each the generator's own output.
"$sweep" run --out whole -j 3 "${small[@]}" || fail "whole run"
[ "$(ls whole/*.json.zst | wc -l)" = 16 ] || fail "whole run: not 16 files"
[ "$(grep -c ',ok,' whole/manifest.csv)" = 16 ] || fail "whole run: manifest"
row=$(grep '^seed-2_wakeupfor-4_n_nodes-5.json.zst,' whole/manifest.csv)
seed=$(echo "$row" | cut -d, -f7)
"$generator" "$seed" 1000 10 4 5 true false 0 2.5 0.00002 1.5e-7 32 250kbps 16 0.5 >expected.json
zstd -dcq whole/seed-2_wakeupfor-4_n_nodes-5.json.zst | cmp -s - expected.json ||
  fail "a document is not the generator's output"
[ "$(echo "$row" | cut -d, -f3)" = "$(stat -c %s whole/seed-2_wakeupfor-4_n_nodes-5.json.zst)" ] ||
  fail "the manifest's size"
for kind in gzip none; do
  "$sweep" run --out "$kind" --compress "$kind" "${small[@]}" || fail "$kind"
  file=$(ls "$kind"/seed-2_wakeupfor-4_n_nodes-5.json*)
  if [ "$kind" = gzip ]; then gzip -dc "$file"; else cat "$file"; fi |
    cmp -s - expected.json || fail "$kind: not the generator's output"
done
# Again: nothing to do, nothing changes.
before=$(md5sum whole/* | md5sum)
"$sweep" run --out whole "${small[@]}" || fail "run again"
[ "$(md5sum whole/* | md5sum)" = "$before" ] || fail "run again changed files"
# Another grid into the same folder: refused, nothing changes.
out=$("$sweep" run --out whole "${small[@]}" n_nodes=3,6 2>&1)
[ $? = 2 ] || fail "another grid: status"
[ "$out" = "scenario-sweep: 'whole' holds another sweep: its sweep.txt has 'n_nodes = 3, 5' where this one has 'n_nodes = 3, 6'; use another folder" ] ||
  fail "another grid: '$out'"
# A damaged file is made again.
printf 'x' >>whole/seed-1_wakeupfor-1_n_nodes-3.json.zst
"$sweep" run --out whole "${small[@]}" || fail "mend"
[ "$(md5sum whole/* | md5sum)" = "$before" ] || fail "a damaged file was not made again"

# A failing task: reported with its parameters, no file, status 2; the
# others go on; once it works, the same command makes only it.
cat >flaky.sh <<FLAKY
#!/bin/sh
if [ "\$5" = 5 ] && [ -e fail-now ]; then echo "scenarios: made to fail" >&2; exit 2; fi
exec "$generator" "\$@"
FLAKY
chmod +x flaky.sh
touch fail-now
out=$("$sweep" run --out flaky --generator ./flaky.sh -j 2 "${small[@]}" n_nodes=5,3 seed=1 wakeupfor=4 2>&1)
[ $? = 2 ] || fail "a failing task: status"
[ "$out" = "scenario-sweep: failed: n_nodes=5, generator seed $(grep '^n_nodes-5' flaky/manifest.csv | cut -d, -f7): scenarios: made to fail (exit status 2)
scenario-sweep: 1 of 2 tasks done, 1 failed, 0 not recorded, 0 not started; run the same command again to make them" ] ||
  fail "a failing task: '$out'"
ls -a flaky | grep -q 'n_nodes-5' && fail "a failed task left a file"
grep -q '^n_nodes-5.json.zst,failed,,,crc32:' flaky/manifest.csv || fail "the failed row"
rm fail-now
"$sweep" run --out flaky --generator ./flaky.sh "${small[@]}" n_nodes=5,3 seed=1 wakeupfor=4 ||
  fail "the failed task again"
[ "$(grep -c ',ok,' flaky/manifest.csv)" = 2 ] || fail "the failed task was not made"
# The documents of a program and of the built-in generator do not mix; the
# refusal says how to go on with the one that made them.
version=$("$sweep" --version | cut -d' ' -f2)
[ "$(echo "$row" | cut -d, -f5)" = "scenarios $version" ] ||
  fail "the built-in generator's identity: '$row'"
out=$("$sweep" run --out flaky "${small[@]}" n_nodes=5,3 seed=1 wakeupfor=4 2>&1)
[ $? = 2 ] || fail "the built-in generator into a program's folder: status"
case "$out" in
  "scenario-sweep: 'flaky' holds documents of another generator (crc32:"*", 'n_nodes-"?".json.zst'); this one is scenarios $version; use another folder, or name the program that made them with --generator PATH") ;;
  *) fail "the built-in generator into a program's folder: '$out'" ;;
esac
out=$("$sweep" run --out whole --generator "$generator" "${small[@]}" 2>&1)
[ $? = 2 ] || fail "a program into the built-in generator's folder: status"
case "$out" in
  "scenario-sweep: 'whole' holds documents of another generator (scenarios $version, "*"); this one is crc32:"*"; use another folder, or leave out --generator to run the built-in generator") ;;
  *) fail "a program into the built-in generator's folder: '$out'" ;;
esac

# Interrupted by SIGINT, and killed: no partial file; run again, the same
# files and manifest as an uninterrupted run.
big=(--grid grid.txt simtime=100000 seed=1..30 wakeupfor=1,4 n_nodes=10,30)
"$sweep" run --out straight "${big[@]}" || fail "straight"
for sig in INT KILL; do
  "$sweep" run --out "stopped-$sig" -j 2 "${big[@]}" 2>/dev/null &
  pid=$!
  sleep 0.7
  kill -"$sig" "$pid"
  wait "$pid"
  status=$?
  if [ "$sig" = INT ]; then
    [ "$status" = 130 ] || fail "SIGINT: status $status"
    ls -a "stopped-$sig" | grep -q '\.part-' && fail "SIGINT left a partial file"
  fi
  [ "$(ls "stopped-$sig"/*.json.zst 2>/dev/null | wc -l)" -lt 120 ] || fail "$sig came too late to test"
  sleep 0.5  # the children of a killed run end once their reader has gone
  # A killed run may leave a record cut short: it is cut, never counted.
  [ "$sig" = KILL ] && printf '\220\001\000\000abc' >>"stopped-$sig/journal/1-of-1.rec"
  "$sweep" run --out "stopped-$sig" "${big[@]}" || fail "$sig: again"
  ls -a "stopped-$sig" | grep -q '\.part-' && fail "$sig: a partial file is left"
  diff -r straight "stopped-$sig" >/dev/null || fail "$sig: not as the straight run"
done

# A stop during one long task of the built-in generator (some 470 MB of
# text, seconds of gzip): the run ends at once, the task cut short, its
# partial file gone.
"$sweep" run --out long-stop "${small[@]}" seed=1 wakeupfor=4 n_nodes=100 simtime=1000000 --compress gzip 2>err.txt &
pid=$!
sleep 1
start=$(date +%s%N)
kill -TERM "$pid"
wait "$pid"
status=$?
took=$((($(date +%s%N) - start) / 1000000))
[ "$status" = 143 ] || fail "a stop during a long task: status $status"
[ "$took" -lt 2000 ] || fail "a stop during a long task: $took ms to end"
[ "$(cat err.txt)" = "scenario-sweep: stopped by SIGTERM: 0 of 1 tasks done, 0 failed, 0 not recorded, 0 not started, 1 cut short; run the same command again to go on" ] ||
  fail "a stop during a long task: '$(cat err.txt)'"
ls -a long-stop | grep -q json && fail "a stop during a long task: a file is left"

# A generator whose child holds its output and that ignores SIGTERM, as
# its child does: SIGINT, SIGTERM and SIGHUP still end the run within a few
# seconds, by the signal, with no partial file and none of them left.
cat >holding.sh <<HOLDING
#!/bin/sh
echo \$\$ >>"$work/groups"
trap '' TERM
sleep 30 &
"$generator" "\$@"
sleep 30
HOLDING
chmod +x holding.sh
for sig in INT TERM HUP; do
  "$sweep" run --out "holding-$sig" --generator ./holding.sh -j 2 "${small[@]}" 2>/dev/null &
  pid=$!
  sleep 0.5
  kill -"$sig" "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { fail "$sig: the run did not end"; kill -KILL "$pid"; }
  wait "$pid"
  status=$?
  [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "$sig with a holding generator: status $status"
  ls -a "holding-$sig" | grep -q '\.part-' && fail "$sig: a holding generator left a partial file"
  for group in $(cat groups); do
    pgrep -g "$group" -r R,S,D >/dev/null && fail "$sig: the generator's group $group is left"
    kill -KILL -- "-$group" 2>/dev/null
  done
  rm -f groups
done

# Slices in any order, then merged: the same as the whole run.
for k in 3 1 2; do "$sweep" run --out sliced --slice "$k/3" "${small[@]}" 2>/dev/null; done
"$sweep" merge sliced 2>/dev/null || fail "merge"
diff -r whole sliced >/dev/null || fail "sliced and merged differs from whole"
# A slice's journal that ends in a row cut short (a write torn by a crash
# or a full disk): the row is cut when the slice runs again, its task made
# again, and the merged folder is the whole run's, byte for byte.
for k in 1 2; do "$sweep" run --out torn --slice "$k/2" "${small[@]}" 2>/dev/null; done
truncate -s -20 torn/journal/1-of-2.csv
[ "$(tail -c 1 torn/journal/1-of-2.csv)" != "" ] || fail "torn: the journal's last row is whole"
"$sweep" run --out torn --slice 1/2 "${small[@]}" 2>/dev/null || fail "torn: the slice again: status $?"
"$sweep" merge torn >/dev/null 2>&1 || fail "torn: merge: status $?"
for f in manifest.csv figures.rec; do
  cmp -s "whole/$f" "torn/$f" || fail "torn: $f is not the whole run's"
done
diff -r whole torn >/dev/null || fail "torn: not as the whole run"
# Zeros after a slice's last record and last row (a power loss on ext4 or
# XFS: the files grown, their last blocks never written) are a torn tail:
# cut when the slice runs again, the merged folder the whole run's.
for k in 1 2; do "$sweep" run --out zeroed --slice "$k/2" "${small[@]}" 2>/dev/null; done
for f in zeroed/journal/1-of-2.rec zeroed/journal/1-of-2.csv; do
  head -c 4096 /dev/zero >>"$f"
done
"$sweep" run --out zeroed --slice 1/2 "${small[@]}" 2>err.txt || fail "zeroed: the slice again: status $?: $(cat err.txt)"
"$sweep" merge zeroed >/dev/null 2>err.txt || fail "zeroed: merge: status $?: $(cat err.txt)"
for f in manifest.csv figures.rec; do
  cmp -s "whole/$f" "zeroed/$f" || fail "zeroed: $f is not the whole run's"
done
# One bit flipped in figures.rec, at the second record's length, checksum
# or payload: every command goes on past it, naming its task. With
# documents the task's figures are its document's (status counts it done);
# without, it is missing (status 4, summary 2). merge leaves it out and
# says so; run records it again (from its document, or made again), the
# folder then the whole run's, byte for byte. A damaged header is refused.
flip() { # FILE OFFSET: flips the low bit of the byte at OFFSET
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  # shellcheck disable=SC2059 # the byte, as an octal escape
  printf "$(printf '\\%03o' $((byte ^ 1)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
"$sweep" run --out whole-none --no-documents "${small[@]}" 2>/dev/null || fail "whole run without documents"
"$sweep" summary whole >summary-whole.txt 2>/dev/null || fail "summary of the whole run"
second=$((24 + 8 + $(od -An -tu4 -j 24 -N4 whole/figures.rec | tr -d ' ')))
named="seed=1 wakeupfor=1 n_nodes=5, generator seed 451801061: its figure record is damaged or lost"
for keep in "" --no-documents; do
  whole=whole${keep:+-none}
  for at in length:0 checksum:4 payload:40; do
    row="flipped ${at%%:*}${keep:+ without documents}"
    d="flipped-${at%%:*}$keep"
    cp -a "$whole" "$d"
    flip "$d/figures.rec" $((second + ${at#*:}))
    cmp -s "$whole/figures.rec" "$d/figures.rec" && fail "$row: no bit flipped"
    "$sweep" status "$d" >/dev/null
    status=$?
    [ "$status" = "$([ -n "$keep" ] && echo 4 || echo 0)" ] || fail "$row: status: $status"
    "$sweep" summary "$d" >summary.txt 2>err.txt
    status=$?
    grep -q "^scenario-sweep: $d/figures.rec: byte $second: a damaged record (its checksum or length is wrong), left out$" err.txt ||
      fail "$row: summary: the damage unsaid: $(cat err.txt)"
    grep -qF "$named" err.txt || fail "$row: summary: its task unnamed: $(cat err.txt)"
    if [ -z "$keep" ]; then
      [ "$status" = 0 ] || fail "$row: summary: status $status: $(cat err.txt)"
      cmp -s summary-whole.txt summary.txt || fail "$row: summary is not the whole run's"
      grep -qF "'$d': 1 task's figures are read from its document" err.txt || fail "$row: summary: how many unsaid"
    else
      [ "$status" = 2 ] || fail "$row: summary: status $status"
      grep -qF "no figures: seed=1 wakeupfor=1 n_nodes=5, generator seed 451801061: missing" err.txt ||
        fail "$row: summary: the task not missing: $(cat err.txt)"
    fi
    "$sweep" receivers "$d" >/dev/null 2>&1
    status=$?
    [ "$status" = "$([ -n "$keep" ] && echo 2 || echo 0)" ] || fail "$row: receivers: status $status"
    cp -a "$d" "$d-merged"
    "$sweep" merge "$d-merged" >/dev/null 2>err.txt
    status=$?
    [ "$status" = "$([ -n "$keep" ] && echo 2 || echo 0)" ] || fail "$row: merge: status $status"
    grep -q "byte $second: a damaged record (its checksum or length is wrong), left out$" err.txt ||
      fail "$row: merge: the damage unsaid: $(cat err.txt)"
    "$sweep" run --out "$d" $keep "${small[@]}" 2>err.txt || fail "$row: run: status $?: $(cat err.txt)"
    grep -qF "$named; $([ -n "$keep" ] && echo "made again" || echo "recorded again from its document")" err.txt ||
      fail "$row: run: its task unnamed: $(cat err.txt)"
    for f in manifest.csv figures.rec; do
      cmp -s "$whole/$f" "$d/$f" || fail "$row: run: $f is not the whole run's"
    done
  done
done
cp -a whole flipped-header
flip flipped-header/figures.rec 8
"$sweep" summary flipped-header >/dev/null 2>err.txt && fail "a damaged header: summary took it"
grep -qE "figure records (of another version|made by an older)" err.txt || fail "a damaged header: $(cat err.txt)"
"$sweep" run --out flipped-header "${small[@]}" 2>/dev/null && fail "a damaged header: run took it"
# A done task whose record is lost (a slice's last record torn, its row
# whole): the slice resumed records it again from its document; merged
# without that, a whole run does; a summary between says how many tasks'
# figures it read from their documents.
for k in 1 2; do "$sweep" run --out lost --slice "$k/2" "${small[@]}" 2>/dev/null; done
truncate -s -30 lost/journal/1-of-2.rec
cp -a lost lost-merged
"$sweep" run --out lost --slice 1/2 "${small[@]}" 2>err.txt || fail "lost: the slice again: status $?"
grep -qF "its figure record is damaged or lost; recorded again from its document" err.txt || fail "lost: the slice: $(cat err.txt)"
"$sweep" merge lost >/dev/null 2>&1 || fail "lost: merge: status $?"
"$sweep" merge lost-merged >/dev/null 2>&1 || fail "lost: merged as it is: status $?"
"$sweep" summary lost-merged >/dev/null 2>err.txt || fail "lost: summary: status $?"
grep -qF "'lost-merged': 1 task's figures are read from its document" err.txt || fail "lost: summary: $(cat err.txt)"
"$sweep" run --out lost-merged "${small[@]}" 2>/dev/null || fail "lost: the whole run: status $?"
for f in manifest.csv figures.rec; do
  cmp -s "whole/$f" "lost/$f" || fail "lost: the slice resumed: $f is not the whole run's"
  cmp -s "whole/$f" "lost-merged/$f" || fail "lost: the whole run: $f is not the whole run's"
done
# Every record lost (figures.rec cut to its header): ten tasks named, the
# other six counted, by summary, merge and run; the run mends it all.
for c in summary merge run; do
  rm -rf cut
  cp -a whole cut
  truncate -s 24 cut/figures.rec
  if [ "$c" = run ]; then
    "$sweep" run --out cut "${small[@]}" 2>err.txt || fail "cut: run: status $?"
  else
    "$sweep" "$c" cut >/dev/null 2>err.txt || fail "cut: $c: status $?"
  fi
  [ "$(grep -c 'its figure record is damaged or lost' err.txt)" = 10 ] || fail "cut: $c: not ten named: $(cat err.txt)"
  grep -q "^scenario-sweep: \.\.\. and 6 more tasks whose figure records are damaged or lost; " err.txt ||
    fail "cut: $c: the others not counted: $(cat err.txt)"
done
cmp -s whole/figures.rec cut/figures.rec || fail "cut: run: figures.rec is not the whole run's"
# A summary while a run holds the folder says so, and points at no command
# that would be refused: no manifest yet (a first run), or the one merged
# before.
cat >slow.sh <<SLOW
#!/bin/sh
[ -e "$work/slow" ] && sleep 5
exec "$generator" "\$@"
SLOW
chmod +x slow.sh
"$sweep" run --out running --generator ./slow.sh -j 2 "${small[@]}" 2>/dev/null || fail "running: the first run"
rm running/*.json.zst running/manifest.csv
touch slow
"$sweep" run --out running --generator ./slow.sh -j 2 "${small[@]}" 2>/dev/null &
pid=$!
for _ in $(seq 50); do [ -n "$(ls -a running | grep '\.part-')" ] && break; sleep 0.1; done
"$sweep" summary running >/dev/null 2>err.txt && fail "running: summary without a manifest"
grep -qF "cannot open 'running/manifest.csv': No such file or directory (a run is in progress in the folder: it writes the manifest as it ends; scenario-sweep status tells how far it is)" err.txt ||
  fail "running: summary: $(cat err.txt)"
"$sweep" merge running >/dev/null 2>&1 && fail "running: a merge beside the run"
kill -TERM "$pid"
wait "$pid"
rm slow
"$sweep" run --out running --generator ./slow.sh -j 2 "${small[@]}" 2>/dev/null || fail "running: the run again"
rm running/seed-1_*.json.zst
touch slow
"$sweep" run --out running --generator ./slow.sh -j 2 "${small[@]}" 2>/dev/null &
pid=$!
for _ in $(seq 50); do [ -n "$(ls -a running | grep '\.part-')" ] && break; sleep 0.1; done
"$sweep" summary running >/dev/null 2>err.txt
grep -qF "'running': a run is in progress: these are the figures merged before it; what it makes comes in as it ends" err.txt ||
  fail "running: summary of what was merged: $(cat err.txt)"
grep -q "scenario-sweep merge" err.txt && fail "running: summary points at merge: $(cat err.txt)"
kill -TERM "$pid"
wait "$pid"
rm slow
# status counts a task done by its row and its document or, without
# documents, its figure record, as merge does: the slices' alone, and
# merged.
for keep in "" --no-documents; do
  for k in 1 2; do
    # shellcheck disable=SC2086 # --no-documents, or nothing
    "$sweep" run --out "counted$keep" --slice "$k/2" $keep "${small[@]}" 2>/dev/null
    out=$("$sweep" status "counted$keep")
    status=$?
    done_now=$((k * 8)) expected=4
    [ "$k" = 2 ] && expected=0
    if [ "$status" != "$expected" ] ||
      [ "$out" != "tasks: 16 in all, $done_now done, 0 failed, 0 running, $((16 - done_now)) missing" ]; then
      fail "status$keep after slice $k/2: status $status, '$out'"
    fi
  done
  "$sweep" merge "counted$keep" >/dev/null 2>&1 || fail "merge$keep"
  out=$("$sweep" status "counted$keep") ||
    fail "status$keep once merged: status $?"
  [ "$out" = "tasks: 16 in all, 16 done, 0 failed, 0 running, 0 missing" ] ||
    fail "status$keep once merged: '$out'"
done
# Rows that cannot be written whole (the file-size limit reached in the
# middle of a row, a thousand bytes of bitrate in each): the run ends with
# status 3 naming the journal; run again without the limit, the folder is
# an unlimited run's.
wide=(--grid grid.txt simtime=1000 seed=1..4 wakeupfor=1,4 n_nodes=3 "bitrate=$(printf 'x%.0s' $(seq 1000))")
"$sweep" run --out unlimited "${wide[@]}" || fail "unlimited: status $?"
(ulimit -f 4; "$sweep" run --out limited -j 2 "${wide[@]}" 2>err.txt)
status=$?
[ "$status" = 3 ] || fail "limited: status $status"
grep -qx "scenario-sweep: cannot write 'limited/journal/1-of-1.csv': File too large" err.txt ||
  fail "limited: '$(head -1 err.txt)'"
# Its last line counts the tasks as status does: a document made whose row
# could not be written is not recorded, not failed; both are missing there,
# as the tasks not started are; every document made is in the folder.
last=$(tail -1 err.txt)
counts='^scenario-sweep: \([0-9]*\) of 8 tasks done, \([0-9]*\) failed, \([0-9]*\) not recorded'
counts+=" (cannot write 'limited/journal/1-of-1.csv': File too large), \\([0-9]*\\) not started;"
counts+=' run the same command again to make them$'
read -r made failed unrecorded unstarted <<<"$(echo "$last" | sed -n "s|$counts|\1 \2 \3 \4|p")"
[ -n "${unstarted:-}" ] && [ "$unrecorded" -gt 0 ] || fail "limited: the last line: '$last'"
[ "$("$sweep" status limited)" = "tasks: 8 in all, $made done, $failed failed, 0 running, $((unrecorded + unstarted)) missing" ] ||
  fail "limited: '$last', but status says '$("$sweep" status limited)'"
[ "$(ls limited/*.json.zst | wc -l)" = $((made + unrecorded)) ] || fail "limited: '$last', but $(ls limited/*.json.zst | wc -l) documents"
"$sweep" run --out limited "${wide[@]}" 2>/dev/null || fail "limited again: status $?"
for f in manifest.csv figures.rec; do
  cmp -s "unlimited/$f" "limited/$f" || fail "limited: $f is not the unlimited run's"
done
diff -r unlimited limited >/dev/null || fail "limited: not as the unlimited run"
# A file that is gone is missing in the merged manifest.
mkdir gone && cp -r sliced/. gone/ && rm gone/seed-1_wakeupfor-1_n_nodes-3.json.zst
out=$("$sweep" merge gone 2>&1)
[ $? = 2 ] || fail "merge of a folder with a file gone: status"
grep -q "^seed-1_wakeupfor-1_n_nodes-3.json.zst,missing," gone/manifest.csv || fail "the gone file is not missing"
[ "$(echo "$out" | tail -1)" = "scenario-sweep: 15 of 16 tasks done, 0 failed, 1 missing: 'gone/manifest.csv'" ] || fail "merge: $out"
# A document gone from a folder that keeps them: from the records its task
# is ok with its recorded figures, and summary says the document is gone;
# from the documents it is unreadable; status counts it missing, and run
# makes it again, to the same bytes.
cp -r whole gonedoc && rm gonedoc/seed-1_wakeupfor-1_n_nodes-3.json.zst
while IFS='|' read -r words expected line; do
  # shellcheck disable=SC2086 # a row holds several words
  out=$("$sweep" $words gonedoc 2>&1)
  status=$?
  [ "$status" = "$expected" ] || fail "gone document, $words: status $status"
  # A line that holds the text, or (after !) none that does.
  case "$line" in
    '!'*) echo "$out" | grep -qF "${line#!}" && fail "gone document, $words: '$out'" ;;
    *) echo "$out" | grep -qF "$line" || fail "gone document, $words: '$out'" ;;
  esac
done <<'GONE'
summary --format csv|0|scenario-sweep: 'gonedoc': 1 task's document is gone; its figures are the recorded ones (status counts it missing, and run makes it again)
summary --format csv|0|seed-1_wakeupfor-1_n_nodes-3.json.zst,ok,1,
summary --format csv|0|!no figures
summary --from-documents --format csv|2|seed-1_wakeupfor-1_n_nodes-3.json.zst,unreadable,1,
summary --from-documents --format csv|2|,seed-1_wakeupfor-1_n_nodes-3.json.zst: No such file or directory,
summary --from-documents --format csv|2|scenario-sweep: 1 of 16 tasks have no figures
summary --from-documents --format csv|2|!is gone
status|4|tasks: 16 in all, 15 done, 0 failed, 0 running, 1 missing
GONE
"$sweep" run --out gonedoc "${small[@]}" 2>/dev/null || fail "gone document, run: status $?"
diff -r whole gonedoc >/dev/null || fail "gone document, run: not as the whole run"
[ -z "$("$sweep" summary gonedoc 2>&1 >/dev/null)" ] || fail "gone document, made again: summary still says it"

# A value that makes a name too long for a file: the name keeps the parts
# that fit and a digest of the rest; the manifest has the value; run again,
# nothing to do.
long=$(printf '\303\251%.0s' $(seq 50))
"$sweep" run --out long --grid grid.txt simtime=100 seed=1,2 "bitrate=$long,250kbps" 2>/dev/null ||
  fail "a long value: status $?"
[ "$(ls long/*.json.zst | wc -l)" = 4 ] || fail "a long value: $(ls long)"
ls long | grep -qx 'seed-1~[0-9a-f]\{16\}\.json\.zst' || fail "a long value's name: $(ls long)"
[ "$(grep -c ",ok,.*,$long," long/manifest.csv)" = 2 ] || fail "a long value's manifest"
before=$(stat -c '%n %i' long/*.json.zst)
"$sweep" run --out long --grid grid.txt simtime=100 seed=1,2 "bitrate=$long,250kbps" || fail "a long value again"
[ "$(stat -c '%n %i' long/*.json.zst)" = "$before" ] || fail "a long value again: made again"

# Links planted in the folder are never written through: not at the names
# the manifest's and the record's temporary files once had (the run's own
# pid), nor at the journal (a link to another sweep's journal).
printf 'mine\n' >notes.txt
mkdir planted
# shellcheck disable=SC2016 # expanded by the inner shell, whose pid is $$
bash -c 'for f in manifest.csv sweep.txt; do ln -s "$1" "planted/.$f.part-$$"; done
         exec "$2" run --out planted "${@:3}"' _ "$work/notes.txt" "$sweep" "${small[@]}" ||
  fail "planted temporaries: status $?"
mkdir -p journaled/journal
head -1 whole/manifest.csv >elsewhere.csv
ln -s "$work/elsewhere.csv" journaled/journal/1-of-1.csv
out=$("$sweep" run --out journaled "${small[@]}" 2>&1)
[ $? = 3 ] || fail "a planted journal: status"
[ "$out" = "scenario-sweep: cannot open 'journaled/journal/1-of-1.csv': Too many levels of symbolic links" ] ||
  fail "a planted journal: '$out'"
[ "$(cat notes.txt)" = mine ] || fail "a planted link was written through: '$(cat notes.txt)'"
[ "$(wc -l <elsewhere.csv)" = 1 ] || fail "a planted journal: rows written through it"
for f in manifest.csv sweep.txt; do
  [ -f "planted/$f" ] && [ ! -L "planted/$f" ] || fail "planted/$f is not a file"
done

# Under an address-space limit the default -j is as many workers as fit in
# it (not under AddressSanitizer, which reserves more address space than
# any such limit allows).
if [ -z "${ASAN_OPTIONS:-}" ]; then
  "$sweep" run --out tiny --grid grid.txt seed=1..30 simtime=1 n_nodes=2 || fail "tiny"
  for try in 1 2 3 4 5; do
    (ulimit -v 1600000; "$sweep" summary tiny >/dev/null 2>err.txt) ||
      fail "summary under ulimit -v, try $try: $(head -1 err.txt)"
    (ulimit -v 600000; "$sweep" run --out "fitted-$try" --grid grid.txt seed=1..30 2>err.txt) ||
      fail "run under ulimit -v, try $try: $(head -1 err.txt)"
  done
  # The built-in generator's documents share the address space: tasks that
  # fit it one at a time run so, not together, even with -j 4.
  (ulimit -v 1500000; "$sweep" run --out shared -j 4 --grid grid.txt seed=1..4 \
    simtime=2000000 n_nodes=20 2>err.txt) ||
    fail "large tasks under ulimit -v: $(head -1 err.txt)"
  # A thread that cannot start (its stack larger than the address space):
  # the documents are read all the same, a small one in its reader's thread
  # as always, a large one (over 256 KiB) there too instead of in a thread
  # of its own.
  "$sweep" run --out bulky --grid grid.txt seed=1 simtime=50000 n_nodes=100 ||
    fail "bulky"
  for folder in tiny bulky; do
    "$sweep" summary --from-documents --format csv "$folder" >"$folder.csv" || fail "summary of $folder"
    (ulimit -v 1600000 -s 2000000; "$sweep" summary --from-documents --format csv -j 2 "$folder" \
      >"$folder-limited.csv" 2>err.txt) ||
      fail "$folder without threads: $(head -1 err.txt)"
    cmp -s "$folder.csv" "$folder-limited.csv" || fail "$folder without threads: another summary"
  done
  out=$( (ulimit -v 1600000 -s 2000000; "$sweep" run --out nothread -j 2 --grid grid.txt seed=1..3 2>&1 | head -1) )
  case "$out" in
    "scenario-sweep: cannot start a worker thread ("*") of -j 2; a smaller -j may fit") ;;
    *) fail "a worker that cannot start: '$out'" ;;
  esac
fi

# The figures recorded as each task ended: summary and plot from them are
# those of the documents read again, byte for byte, over grids of 1 to 50
# nodes, spans that cut schedules and duty cycles; a run without documents
# records the same figures and says the same, and slices merged the same.
varied=(--grid grid.txt seed=1..12 simtime=7,100 wakeupevery=10 wakeupfor=1,3,10 n_nodes=1,2,9,50)
"$sweep" run --out rec -j 4 "${varied[@]}" || fail "varied run"
"$sweep" run --out nodoc -j 4 --no-documents "${varied[@]}" || fail "run --no-documents"
ls nodoc | grep -q '\.json' && fail "--no-documents left a document"
grep -q '^documents = none$' nodoc/sweep.txt || fail "sweep.txt has no documents = none"
cmp -s rec/figures.rec nodoc/figures.rec || fail "--no-documents: other figures"
for slice in 1 2 3; do
  "$sweep" run --out recsliced --slice "$slice/3" --no-documents "${varied[@]}" 2>err.txt || fail "slice $slice: $(cat err.txt)"
done
"$sweep" merge recsliced >/dev/null 2>&1 || fail "merge of the slices"
cmp -s rec/figures.rec recsliced/figures.rec || fail "slices merged: other figures"
provenance_blind() { sed -E 's/crc32:[0-9a-f]{8}/crc32:X/g; s/\b(nodoc|recsliced|rec)\b/FOLDER/g'; }
while IFS='|' read -r what args; do
  # shellcheck disable=SC2086 # a row holds several words
  "$sweep" $what $args rec >records.txt || fail "$what $args: from records"
  # shellcheck disable=SC2086
  "$sweep" $what $args --from-documents rec >documents.txt || fail "$what $args: from documents"
  # A picture's metadata names its command line, --from-documents and all.
  cmp -s <(sed 's/ --from-documents//' records.txt) <(sed 's/ --from-documents//' documents.txt) ||
    fail "$what $args: records and documents differ"
  # The other folders differ in name and grid (documents = none) alone: the
  # provenance says so.
  for other in nodoc recsliced; do
    # shellcheck disable=SC2086
    "$sweep" $what $args "$other" >other.txt || fail "$what $args: $other"
    cmp -s <(provenance_blind <records.txt) <(provenance_blind <other.txt) ||
      fail "$what $args: $other differs"
  done
done <<'ASKED'
summary|--format csv
summary|--format json --group-by
summary|--group-by=n_nodes --by-time 5
plot|--x n_nodes --y first_meeting_mean --by wakeupfor,simtime
plot|--cdf first_meeting --by simtime --weigh documents
ASKED
# Another --min-overlap: the documents, or a clear refusal without them.
"$sweep" summary --min-overlap 0.5 rec >records.txt &&
  "$sweep" summary --min-overlap 0.5 --from-documents rec >documents.txt &&
  cmp -s records.txt documents.txt || fail "--min-overlap 0.5 from documents"
out=$("$sweep" summary --min-overlap 0.5 nodoc 2>&1 >/dev/null)
[ $? = 2 ] && [ "$out" = "scenario-sweep: 'nodoc' keeps no documents, and its recorded figures are those of --min-overlap 0 alone" ] ||
  fail "--min-overlap without documents: '$out'"
# The folder keeps its choice: a run with documents is refused.
out=$("$sweep" run --out nodoc "${varied[@]}" 2>&1)
[ $? = 2 ] || fail "documents into a folder without: status"
case "$out" in
  *"'nodoc' holds another sweep"*) ;;
  *) fail "documents into a folder without: '$out'" ;;
esac
# A generator that exits 0 after half a document fails its task.
cat >half.sh <<HALF
#!/bin/sh
"$generator" "\$@" | head -c 300
HALF
chmod +x half.sh
for keep in "" --no-documents; do
  out=$("$sweep" run --out "half$keep" --generator ./half.sh $keep "${small[@]}" seed=1 n_nodes=3 wakeupfor=4 2>&1)
  [ $? = 2 ] || fail "half a document$keep: status"
  case "$out" in
    "scenario-sweep: failed: the one task, generator seed "*": not a whole scenario: not JSON at byte 300 "*) ;;
    *) fail "half a document$keep: '$out'" ;;
  esac
  grep -q ',failed,,,crc32:.*not a whole scenario' "half$keep/manifest.csv" || fail "half a document$keep: its row"
done

# A generator that writes its document gzipped fails its task at run time,
# saying so, where summary --from-documents would find it unreadable.
cat >gzipping.sh <<GZIPPING
#!/bin/sh
"$generator" "\$@" | gzip -c
GZIPPING
chmod +x gzipping.sh
out=$("$sweep" run --out gzipped --generator ./gzipping.sh "${small[@]}" seed=1 n_nodes=3 wakeupfor=4 2>&1)
[ $? = 2 ] || fail "a gzipped document: status"
case "$out" in
  "scenario-sweep: failed: the one task, generator seed "*": not JSON text: it begins with the gzip magic (1f 8b)
scenario-sweep: 0 of 1 tasks done, 1 failed, 0 not recorded, 0 not started; run the same command again to make them") ;;
  *) fail "a gzipped document: '$out'" ;;
esac
grep -q ',failed,,,crc32:.*not JSON text: it begins with the gzip magic' gzipped/manifest.csv ||
  fail "a gzipped document: its row"
ls gzipped | grep -q 'json' && fail "a gzipped document: its file is left"

# A generator that leaves a child holding its output or its messages: each
# task ends once the generator has, its document whole, the child killed.
for holds in "" ">/dev/null"; do
  cat >leaving.sh <<LEAVING
#!/bin/sh
( exec sleep 1000 $holds ) &
echo \$! >>"$work/sleepers"
exec "$generator" "\$@"
LEAVING
  chmod +x leaving.sh
  start=$(date +%s)
  timeout 30 "$sweep" run --out "leaving$holds" --generator ./leaving.sh -j 2 "${small[@]}" seed=1 ||
    fail "a generator leaving a child$holds: status $?"
  [ $(($(date +%s) - start)) -le 10 ] || fail "a generator leaving a child$holds: $(($(date +%s) - start)) s"
  [ "$(grep -c ',ok,' "leaving$holds/manifest.csv")" = 4 ] || fail "a generator leaving a child$holds: not 4 done"
  for sleeper in $(cat sleepers); do
    ps -o stat= -p "$sleeper" | grep -qv Z && { fail "a generator leaving a child$holds: $sleeper is left"; kill "$sleeper"; }
  done
  rm -f sleepers
done

# The progress line: on a terminal only, erased at the end.
python3 - "$sweep" "${small[@]}" <<'PTY' || fail "progress on a terminal"
import os, pty, sys
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], [sys.argv[1], "run", "--out", "tty"] + sys.argv[2:])
out = b""
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    out += chunk
_, status = os.waitpid(pid, 0)
text = out.decode()
assert os.WEXITSTATUS(status) == 0, text
assert text.endswith("scenario-sweep: 16 documents in 'tty' (0 already there)\r\n"), repr(text)
PTY
"$sweep" run --out piped "${small[@]}" 2>err.txt
[ -s err.txt ] && fail "a run into a pipe wrote '$(cat err.txt)'"

# A reader that has gone: the commands whose work is their output end by
# SIGPIPE and say nothing, as filters do; a full disk or a file-size limit
# is still an output error, said by name. Their reader closes its end
# before they start, so that none of them writes while it is still there.
to_closed_pipe() { # [--both] WORDS...: standard error too with --both
  local both=
  [ "$1" = --both ] && both=1 && shift
  rm -f reader-gone && mkfifo reader-gone
  {
    read -r _ <reader-gone
    if [ -n "$both" ]; then "$@" 2>&1; else "$@" 2>said.txt; fi
  } | {
    exec 0<&-
    echo >reader-gone
  }
  status=${PIPESTATUS[0]}
}
while read -r words; do
  # shellcheck disable=SC2086 # a row is several words
  to_closed_pipe "$sweep" $words
  [ "$status" = 141 ] || fail "$words into a closed pipe: status $status"
  [ -s said.txt ] && fail "$words into a closed pipe said '$(cat said.txt)'"
  # shellcheck disable=SC2086
  "$sweep" $words >/dev/full 2>said.txt
  status=$?
  [ "$status" = 3 ] && [ "$(cat said.txt)" = "scenario-sweep: cannot write standard output: No space left on device" ] ||
    fail "$words into /dev/full: status $status, '$(cat said.txt)'"
  # shellcheck disable=SC2086 # (the limit holds for a file on standard error too)
  said=$( (ulimit -f 0; "$sweep" $words >limited.txt) 2>&1)
  status=$?
  [ "$status" = 3 ] && [ "$said" = "scenario-sweep: cannot write standard output: File too large" ] ||
    fail "$words over the file-size limit: status $status, '$said'"
done <<'WRITERS'
help
help receivers
--help
run --help
merge -h
--version
init
init -
status whole
status --format json whole
summary whole
plot --x n_nodes --y first_meeting_mean --by wakeupfor whole
plot --cdf first_meeting --picture png whole
receivers whole
WRITERS
# run, slurm and merge work in their folder and only tell standard error
# how it goes: with it closed they go on to the end, with the status they
# would give, and leave the folder they would (a run that a failing task
# tells about, then made whole again).
touch fail-now
to_closed_pipe --both "$sweep" run --out pipe-run --generator ./flaky.sh -j 2 "${small[@]}"
[ "$status" = 2 ] || fail "run into a closed pipe: status $status"
[ "$(grep -c ',ok,' pipe-run/manifest.csv)" = 8 ] || fail "run into a closed pipe: not 8 tasks done"
rm fail-now
"$sweep" run --out pipe-run --generator ./flaky.sh "${small[@]}" || fail "run after a closed pipe: status $?"
"$sweep" run --out pipe-straight --generator ./flaky.sh "${small[@]}" || fail "pipe-straight"
diff -r pipe-straight pipe-run >/dev/null || fail "run after a closed pipe: not as a straight run"
mkdir pipe-merge && cp -r sliced/. pipe-merge/ && rm pipe-merge/seed-1_wakeupfor-1_n_nodes-3.json.zst
to_closed_pipe --both "$sweep" merge pipe-merge
[ "$status" = 2 ] || fail "merge into a closed pipe: status $status"
cmp -s gone/manifest.csv pipe-merge/manifest.csv || fail "merge into a closed pipe: another manifest"
to_closed_pipe --both "$sweep" slurm --out pipe-slurm "${small[@]}"
[ "$status" = 0 ] || fail "slurm into a closed pipe: status $status"
"$sweep" slurm --out slurm-straight "${small[@]}" 2>/dev/null
cmp -s <(sed 's/pipe-slurm/FOLDER/g' pipe-slurm/sweep.sbatch) <(sed 's/slurm-straight/FOLDER/g' slurm-straight/sweep.sbatch) ||
  fail "slurm into a closed pipe: another script"

# What is planted at one of the folder's own files and is no regular file
# (a FIFO no one writes to, a link to /dev/zero) is refused by name, status
# 2, where a command reads that file, rather than waited on or read without
# end; a command that does not read it goes on (status 0).
while IFS='|' read -r file plant command expected; do
  rm -rf planted && cp -r whole planted && mkdir -p planted/journal
  rm -f "planted/$file"
  case $plant in
    fifo) mkfifo "planted/$file" ;;
    zero) ln -s /dev/zero "planted/$file" ;;
  esac
  case $command in
    run) words=(run --out planted "${small[@]}") ;;
    *) words=("$command" planted) ;;
  esac
  timeout 10 "$sweep" "${words[@]}" >/dev/null 2>err.txt
  status=$?
  row="$plant at $file, $command"
  [ "$status" = "$expected" ] || fail "$row: status $status"
  if [ "$expected" = 2 ]; then
    [ "$(cat err.txt)" = "scenario-sweep: cannot open 'planted/$file': not a regular file" ] ||
      fail "$row: '$(head -1 err.txt)'"
  fi
done <<'PLANTED'
figures.rec|fifo|run|2
figures.rec|fifo|merge|2
figures.rec|fifo|status|0
figures.rec|fifo|summary|2
figures.rec|zero|run|2
figures.rec|zero|merge|2
figures.rec|zero|summary|2
manifest.csv|fifo|run|2
manifest.csv|fifo|merge|2
manifest.csv|fifo|status|2
journal/1-of-1.csv|fifo|run|2
journal/1-of-1.csv|fifo|merge|2
journal/1-of-1.csv|fifo|status|2
journal/1-of-1.csv|fifo|summary|0
journal/1-of-1.rec|fifo|run|2
journal/1-of-1.rec|fifo|merge|2
journal/1-of-1.rec|fifo|status|0
journal/1-of-1.rec|fifo|summary|0
PLANTED
# summary's own line for the manifest says what makes it; a document
# planted as a FIFO is one task unreadable, not a summary that waits.
rm -rf planted && cp -r whole planted && rm planted/manifest.csv && mkfifo planted/manifest.csv
timeout 10 "$sweep" summary planted >/dev/null 2>err.txt
status=$?
[ "$status" = 2 ] || fail "fifo at manifest.csv, summary: status $status"
grep -qx "scenario-sweep: cannot open 'planted/manifest.csv': not a regular file (scenario-sweep merge makes it)" err.txt ||
  fail "fifo at manifest.csv, summary: '$(head -1 err.txt)'"
rm -rf planted && cp -r whole planted
rm planted/seed-1_wakeupfor-1_n_nodes-3.json.zst && mkfifo planted/seed-1_wakeupfor-1_n_nodes-3.json.zst
timeout 10 "$sweep" summary --from-documents planted >out.txt 2>err.txt
status=$?
[ "$status" != 124 ] || fail "fifo at a document, summary --from-documents: status 124"
grep -q "seed-1_wakeupfor-1_n_nodes-3.json.zst: not a regular file" out.txt err.txt ||
  fail "fifo at a document, summary --from-documents: not unreadable: '$(head -3 err.txt)'"

[ "$failures" = 0 ] && echo "all sweep checks passed"
exit "$((failures > 0))"
