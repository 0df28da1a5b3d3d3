#!/usr/bin/env bash
# Builds the project with clang under ThreadSanitizer, any report fatal, and
# runs the tests labelled "threads": those of the units that share work
# among threads (each folder's CMakeLists.txt names them THREADED).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/settings.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${CLANG_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=ON -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j "$(nproc)" --target scenarios_test scenarios \
  scenario-view scenario-sweep
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure \
  -j "$(nproc)" -L '^threads$' --no-tests=error
