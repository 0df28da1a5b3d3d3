#!/usr/bin/env bash
# Builds the libFuzzer target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and fuzzes from the seed corpus for a bounded
# time; any finding fails. Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh clang libclang-rt-14-dev cmake make rapidjson-dev
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
flags+=" -fsanitize-ignorelist=$PWD/tests/ubsan-ignore.txt"
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSCENARIOS_TESTS=OFF -DSCENARIOS_FUZZ=ON -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target scenarios_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
# New inputs go to a scratch folder; the committed corpus is only read.
set +e
ASAN_OPTIONS=detect_leaks=1 build-fuzz/scenarios_fuzz -max_total_time="$seconds" \
  -max_len=512 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" fuzz/corpus >"$work/log" 2>&1
status=$?
set -e
tail -n 20 "$work/log"
if [ "$status" -ne 0 ] || ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* >/dev/null 2>&1; then
  echo "fuzz: finding; the input is above" >&2
  for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -e "$f" ] && base64 -w0 "$f" && echo
  done
  exit 1
fi
echo "fuzz: no finding in $seconds s"
