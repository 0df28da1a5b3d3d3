#!/usr/bin/env bash
# Installs what the tests need, builds the project and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/settings.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake -S . -B build -DSCENARIOS_TESTS=ON >/dev/null
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
