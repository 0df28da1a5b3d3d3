#!/usr/bin/env bash
# Installs what the tests need, builds the project and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh g++ cmake make rapidjson-dev libgtest-dev python3-jsonschema mandoc libxml2-utils librsvg2-bin
cmake -S . -B build -DSCENARIOS_TESTS=ON >/dev/null
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
