#!/usr/bin/env bash
# Installs what the tests need (Debian's packages, and npm's for the page's
# type check), builds the project and runs the whole suite.
# With every tool installed, a skipped test is a failure: only the Slurm
# test may skip, when not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/settings.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
# The page's type check, as view/page/package-lock.json pins it: npm from
# Debian where the installed node does not bring its own.
command -v npm >/dev/null || scripts/install-deps.sh npm
npm ci --prefix view/page --no-audit --no-fund >/dev/null
cmake -S . -B build -DBUILD_TESTING=ON >/dev/null
cmake --build build -j "$(nproc)"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --test-dir build --output-on-failure -j "$(nproc)" | tee "$log"
skipped=$(grep -E '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" |
  sed -E 's/^[[:space:]]*[0-9]+ - ([^ ]+).*/\1/' || true)
if [ "$(id -u)" -ne 0 ]; then
  skipped=$(grep -vx slurm_sweep <<<"$skipped" || true)
fi
if [ -n "$skipped" ]; then
  echo "test: skipped though their tools are installed:" $skipped >&2
  exit 1
fi
