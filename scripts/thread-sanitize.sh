#!/usr/bin/env bash
# Builds the unit tests with clang under ThreadSanitizer, any report fatal,
# and runs those of the units that share work among threads: planning, the
# worker pool and its scheduler, the tasks and the built-in generator in
# them, the records they append to, the groups' figures, the readers of
# scenario-view.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/settings.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${CLANG_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=ON -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j "$(nproc)" --target scenarios_test scenarios \
  scenario-view scenario-sweep
units=(SeedSet PlanSweep GeneratorInProcess TaskRunner FigureRecords
       TaskScheduler WorkerPool SweepRun SweepRecords FolderLock StopSignals
       StudyGroups CollectStats OpenByteSource PrefetchSource)
filter=$(printf '%s.*:' "${units[@]}")
TSAN_OPTIONS=halt_on_error=1 build-tsan/scenarios_test --gtest_filter="${filter%:}"
