#!/usr/bin/env bash
# Builds the project with clang under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, any report fatal, and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/settings.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${CLANG_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=ON -DCMAKE_CXX_FLAGS="$SANITIZER_FLAGS" >/dev/null
cmake --build build-sanitize -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan-ignore.txt:print_suppressions=0"
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
