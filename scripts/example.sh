#!/usr/bin/env bash
# Installs what the build needs, builds the three programs and runs the
# generator on an example.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/settings.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}"
# The same build folder as scripts/test.sh, with its settings as they stand:
# only the programs are built here.
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target scenarios scenario-view scenario-sweep >/dev/null
./build/scenarios 7 25 10 4 2 true false 0 2.5 0.00002 1.5e-7 32 250kbps 16 0.5
echo
