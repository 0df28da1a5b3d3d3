#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and fuzzes each from its seed corpus for a
# bounded time: the generator for SECONDS, then scenario-view for SECONDS.
# Any finding fails. Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
source scripts/settings.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${CLANG_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DSCENARIOS_FUZZ=ON -DCMAKE_CXX_FLAGS="$SANITIZER_FLAGS" >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target scenarios_fuzz view_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fuzz TARGET SEED_CORPUS SECONDS MAX_LEN
fuzz() {
  local target=$1 seeds=$2 time=$3 max_len=$4
  local dir="$work/$target"
  mkdir -p "$dir/corpus"
  # New inputs go to a scratch folder; the committed corpus is only read.
  set +e
  ASAN_OPTIONS=detect_leaks=1 "build-fuzz/$target" -max_total_time="$time" \
    -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/" "$dir/corpus" "$seeds" >"$dir/log" 2>&1
  local status=$?
  set -e
  tail -n 12 "$dir/log"
  local findings
  findings=$(find "$dir" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'leak-*' \
    -o -maxdepth 1 -name 'timeout-*' -o -maxdepth 1 -name 'oom-*')
  if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
    echo "fuzz: $target found a fault; its input in base64:" >&2
    for f in $findings; do base64 -w0 "$f"; echo; done
    return 1
  fi
  echo "fuzz: $target: no finding in $time s"
}
fuzz scenarios_fuzz fuzz/corpus "$seconds" 512
# Documents need room: the corpus holds nesting past the depth limit.
fuzz view_fuzz fuzz/view_corpus "$seconds" 4096
