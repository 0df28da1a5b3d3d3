#!/usr/bin/env bash
# Installs what the build needs, builds the generator and runs it on an example.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/settings.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}"
cmake -S . -B build -DSCENARIOS_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
./build/scenarios 7 25 10 4 2 true false 0 2.5 0.00002 1.5e-7 32 250kbps 16 0.5
echo
