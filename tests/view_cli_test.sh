#!/usr/bin/env bash
# End-to-end runs of scenario-view: stats of a fixture worked out by hand,
# SVG that is well-formed and renders, and each kind of bad input.
# Usage: tests/view_cli_test.sh SCENARIO_VIEW SCENARIOS FIXTURE_DIR
set -uo pipefail
view=$1
scenarios=$2
fixtures=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # name, then a command that must succeed
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name"
  fi
}

# on1's wake-ups [2,8) and [5,11) overlap and merge into [2,11); it shares
# [2,4) and [10,11) with the sender, first at 2, after waits of 2 and 6.
# on2 never meets the sender. The last meeting ends at 11, 21 before the
# span's end; on2 waits the whole span.
expected='node   sender  wakeups  awake  duty_cycle  shared_with_sender  meetings  first_meeting  longest_wait  longest_wait_open  span  energy  mean_power  energy_to_first_meeting
on0    *             3     12      0.5000                   -         -              -             -                  -    32       -           -                        -
on1                  3     11      0.3438                   3         2              2             6                 21    32       -           -                        -
on2                  2      8      0.4211                   0         0              -             -                 32    32       -           -                        -
total                8     31      0.4216                   3         2              -             -                  -    32       -           -                        -'
check "stats table" test "$("$view" stats "$fixtures/view_small.json")" = "$expected"
check "stats from standard input" test \
  "$("$view" stats - <"$fixtures/view_small.json")" = "$expected"
check "stats csv" test "$("$view" stats --format csv "$fixtures/view_small.json" | sed -n 3p)" = \
  "on1,false,3,11,0.34375,3,2,2,6,21,32,,,"
check "stats json" test "$("$view" stats --format json <"$fixtures/view_small.json" |
  /usr/bin/python3 -c 'import json,sys; f=json.load(sys.stdin)["files"][0]; print(f["total"]["meetings"], f["nodes"][2]["shared_with_sender"], f["nodes"][2]["first_meeting"])')" = "2 0 None"

"$view" plot "$fixtures/view_small.json" >"$work/small.svg"
check "plot is well-formed" xmllint --noout "$work/small.svg"
check "plot renders" rsvg-convert "$work/small.svg" -o "$work/small.png"
check "plot png" test -s "$work/small.png"

# 100 nodes x 1,000 wake-ups: 32 rows, at most 20,000 bars by default.
"$scenarios" 7 10000 10 4 100 true false 0 2.5 0.00002 1.5e-7 32 250kbps 16 0.5 >"$work/big.json"
"$view" plot "$work/big.json" >"$work/big.svg"
check "big plot is well-formed" xmllint --noout "$work/big.svg"
check "big plot renders" rsvg-convert "$work/big.svg" -o "$work/big.png"
check "big plot rows" test "$(grep -c '</text>' <(grep '^<text x="10"' "$work/big.svg"))" = 34
bars=$(grep -c 'height="12"/>' "$work/big.svg")
check "big plot bars" test "$bars" -le 20000 -a "$bars" -ge 19000
check "big plot caption" grep -q 'Nodes 32 of 100, time 0 to 6250: 20,000 of 100,000 wake-ups shown' "$work/big.svg"
"$view" plot --nodes 3 --from 100 --until 200 "$work/big.json" >"$work/window.svg"
check "chosen window" grep -q 'Nodes 3 of 100, time 100 to 200: 30 of 100,000' "$work/window.svg"
"$view" plot --nodes on7,on0,on12 --until 200 "$work/big.json" >"$work/keys.svg"
check "nodes by key" test "$(grep -o '^<text x="10" y="[0-9.]*">on[0-9]*' "$work/keys.svg" | sed 's/.*>//' | tr '\n' ' ')" = "on0 on7 on12 "
"$view" plot --from 1e9 "$work/big.json" >"$work/out" 2>"$work/err"
check "a window past the end: status 2" test $? = 2
check "a window past the end: nothing written" test ! -s "$work/out"
check "a window past the end: said" grep -q "lies past the document's end" "$work/err"

# Bad input: status 2, nothing on standard output, one line on standard error
# that names the program and the file (the reader's tests pin the wording).
bad() {  # name, expected status, input text
  local name=$1 status=$2 text=$3
  printf '%s' "$text" >"$work/bad.json"
  "$view" stats "$work/bad.json" >"$work/out" 2>"$work/err"
  local got=$?
  check "$name: status" test "$got" = "$status"
  check "$name: nothing on standard output" test ! -s "$work/out"
  check "$name: one line" test "$(wc -l <"$work/err")" = 1
  check "$name: prefix" grep -q "^scenario-view: $work/bad.json: " "$work/err"
}
bad "not JSON" 2 "not json"
bad "missing member" 2 '{"nodes": {"on0": {"is_sender": true, "wake_ts": [1]}}}'
bad "wrong kind" 2 '{"nodes": {"on3": {"is_sender": false, "wake_ts": [0,1,2,3,4,5,6,"7"]}}}'
bad "different lengths" 2 \
  '{"nodes": {"on0": {"is_sender": true, "wake_ts": [1, 2], "wake_duration": [4]}}}'

bad "NUL after the document" 2 "$(printf '{"nodes":{}}\\0x')"
bad "nesting too deep" 2 "{\"nodes\":{},\"a\":$(printf '[%.0s' $(seq 600))"
bad "control bytes in a key" 2 '{"nodes": {"on\n\u001b0": 5}}'
check "control bytes escaped" grep -q 'on\\x0A\\x1B0' "$work/err"

# A late sender: the same rows from a file (read twice) and from a pipe.
late='{"nodes": {"a": {"is_sender": false, "wake_ts": [0, 20], "wake_duration": [4, 4]},
  "s": {"is_sender": true, "wake_ts": [2, 21], "wake_duration": [4, 1]}}}'
printf '%s' "$late" >"$work/late.json"
check "late sender, file and pipe" test "$("$view" stats "$work/late.json")" = \
  "$(cat "$work/late.json" | "$view" stats)"
check "late sender's figures" test "$("$view" stats --format csv "$work/late.json" | sed -n 2p)" = \
  "a,false,2,8,0.3333333333333333,3,2,2,17,17,24,,,"

# Unwritable output: status 3 with one line, help included.
"$view" --help >/dev/full 2>"$work/err"
check "help to a full disk" test $? = 3 -a "$(wc -l <"$work/err")" = 1
"$view" stats "$fixtures/view_small.json" >/dev/full 2>"$work/err"
check "stats to a full disk" test $? = 3

# Memory that runs out: status 3, one line, nothing on standard output. (Not
# under AddressSanitizer, whose shadow memory needs more address space.)
if [ -z "${ASAN_OPTIONS:-}" ]; then
  "$scenarios" 7 100000 10 4 100 true false 0 2.5 0.00002 1.5e-7 32 250kbps 16 0.5 |
    sed 's/"is_sender": true/"is_sender": false/' >"$work/nosender.json"
  (ulimit -v 20000; "$view" stats <"$work/nosender.json" >/dev/null) 2>/dev/null
  check "no sender from a file: memory stays small" test $? = 0
  cat "$work/nosender.json" | (ulimit -v 20000; "$view" stats >"$work/out" 2>"$work/err")
  check "out of memory: status" test $? = 3
  check "out of memory: message" test "$(cat "$work/err")" = "scenario-view: out of memory"
  check "out of memory: nothing on standard output" test ! -s "$work/out"
  # Threads that cannot start (a stack larger than the address space): -j
  # reads in the one thread, and a large compressed document is decompressed
  # there too; the same report.
  zstd -q -c "$work/nosender.json" >"$work/large.json.zst"
  files=("$work/large.json.zst" "$fixtures/view_small.json" "$work/large.json.zst")
  "$view" stats --summary --format csv "${files[@]}" >"$work/threads.csv"
  (ulimit -v 1600000 -s 2000000
   "$view" stats --summary --format csv -j 3 "${files[@]}" >"$work/nothreads.csv" 2>"$work/err")
  check "no thread can start: status" test $? = 0
  check "no thread can start: the same report" cmp -s "$work/threads.csv" "$work/nothreads.csv"
fi

# Several files, compressed ones among them: a file column, a row per file
# with --summary, and a bad file anywhere fails the run with nothing printed.
cp "$fixtures/view_small.json" "$work/plain.json"
gzip -c "$fixtures/view_small.json" >"$work/small.json.gz"
zstd -q -c "$fixtures/view_small.json" >"$work/small.json.zst"
# pzstd begins its files with a skippable frame.
pzstd -q "$fixtures/view_small.json" -o "$work/small.json.pzst"
one=$("$view" stats --format csv "$work/plain.json")
for f in small.json.gz small.json.zst small.json.pzst; do
  check "$f reads as the plain file" test "$("$view" stats --format csv "$work/$f")" = "$one"
  check "$f from standard input" test "$("$view" stats --format csv <"$work/$f")" = "$one"
done
summary=$("$view" stats --summary --format csv "$work/plain.json" "$work/small.json.gz")
check "summary header" test "$(sed -n 1p <<<"$summary")" = \
  "file,nodes,receivers,wakeups,awake,mean_duty_cycle,shared_with_sender,meetings,receivers_met,first_meeting_mean,first_meeting_median,first_meeting_p95,first_meeting_max,longest_wait_mean,longest_wait_median,longest_wait_p95,longest_wait_max,span,mean_energy,mean_power,mean_energy_to_first_meeting,receivers_powered,mean_energy_to_discovery"
check "summary row" test "$(sed -n 3p <<<"$summary")" = \
  "$work/small.json.gz,3,2,8,31,0.42160087719298245,3,2,1,2,2,2,2,6,6,6,6,32,,,,0,"
check "file column with two files" test "$("$view" stats --format=csv "$work/plain.json" - <"$work/plain.json" | sed -n 6p)" = \
  "-,on1,false,3,11,0.34375,3,2,2,6,21,32,,,"
check "file column with -H" test "$("$view" stats -H --format csv "$work/plain.json" | cut -d, -f1 | sort -u | tr '\n' ' ')" = \
  "$work/plain.json file "
head -c 200 "$work/small.json.gz" >"$work/cut.json.gz"
printf 'x' | cat "$work/small.json.zst" - >"$work/trailing.json.zst"
for f in cut.json.gz trailing.json.zst missing.json; do
  "$view" stats "$work/plain.json" "$work/$f" >"$work/out" 2>"$work/err"
  check "$f: status 2" test $? = 2
  check "$f: nothing on standard output" test ! -s "$work/out"
  check "$f: named" grep -q "^scenario-view: $work/$f: " "$work/err"
done

# A conventional command line: help on standard output, the version, and the
# usage on standard error for a wrong one.
for words in "help" "--help" "-h" "stats --help" "plot --help" "help stats"; do
  $view $words >"$work/out" 2>"$work/err"
  check "$words: status 0" test $? = 0
  check "$words: usage on standard output" grep -q '^Usage: scenario-view' "$work/out"
done
check "plot --help is plot's usage" test "$("$view" plot --help | grep -c "summary\|format")" = 0
# The version is the project's, written in CMakeLists.txt alone, and the
# commit after it when built from git (tests/version_test.sh checks which).
check "version" grep -Eqx 'scenario-view [0-9]+\.[0-9]+\.[0-9]+( \([A-Za-z0-9._+/-]+\))?' <<<"$("$view" --version)"
"$view" stats --frmat csv >"$work/out" 2>"$work/err"
check "unknown option: status 1" test $? = 1 -a ! -s "$work/out"
check "unknown option: usage on standard error" grep -q '^Usage: scenario-view stats' "$work/err"

"$view" stats "$work/missing.json" >"$work/out" 2>"$work/err"
check "missing file" test $? = 2 -a ! -s "$work/out"
"$view" stats "$work" >"$work/out" 2>"$work/err"
check "directory" test $? = 2 -a "$(cat "$work/err")" = "scenario-view: $work: cannot read the input: Is a directory"
"$view" stats --format yaml "$fixtures/view_small.json" >"$work/out" 2>"$work/err"
check "bad option" test $? = 1 -a ! -s "$work/out"
"$view" >"$work/out" 2>"$work/err"
check "no command" test $? = 1

# A reader that has gone, even where the parent ignores SIGPIPE: the
# program ends by the signal and says nothing, as a filter does. The reader
# closes its end before the program starts.
rm -f "$work/gone" && mkfifo "$work/gone"
{
  read -r _ <"$work/gone"
  trap '' PIPE
  "$view" stats "$fixtures/view_small.json" 2>"$work/err"
} | {
  exec 0<&-
  echo >"$work/gone"
}
status=${PIPESTATUS[0]}
check "closed pipe, SIGPIPE ignored: status 141" test "$status" = 141
check "closed pipe: nothing said" test ! -s "$work/err"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
