#!/usr/bin/env bash
# Builds the project with clang under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, any report fatal, and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang libclang-rt-14-dev cmake make rapidjson-dev libgtest-dev python3-jsonschema mandoc libxml2-utils librsvg2-bin
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
flags+=" -fsanitize-ignorelist=$PWD/tests/ubsan-ignore.txt"
CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSCENARIOS_TESTS=ON -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build build-sanitize -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
