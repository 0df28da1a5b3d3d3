#!/usr/bin/env bash
# The test suite as it stands on this machine, installing nothing and
# needing no root: builds build/ (configuring it first when it is not yet a
# test build), runs ctest without the slow labels slurm and browser, and
# lists at the end the tests that were skipped and why (their tool is not
# installed). Fails only when a test fails; scripts/test.sh is the strict
# run, as CI makes it.
#
# Usage: scripts/quick-test.sh [--all] [CTEST_ARGUMENT...]
#   --all      the slurm and browser tests too
#   JOBS=N     processes to build and test with (all the processors by
#              default)
# Other arguments go to ctest: scripts/quick-test.sh -R study
set -euo pipefail
cd "$(dirname "$0")/.."
labels=(-LE 'slurm|browser')
if [ "${1:-}" = --all ]; then
  labels=()
  shift
fi
jobs=${JOBS:-$(nproc)}
if ! grep -qx 'BUILD_TESTING:BOOL=ON' build/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build -DBUILD_TESTING=ON >/dev/null
fi
cmake --build build -j "$jobs"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
ctest --test-dir build --output-on-failure -j "$jobs" "${labels[@]}" "$@" |
  tee "$log" || status=$?
# Each skipped test ("12 - man_page_lint (Skipped)" in ctest's list of those
# that did not run) with the last line it wrote, which says what it lacks:
# ctest keeps every test's output in LastTest.log.
python3 - "$log" build/Testing/Temporary/LastTest.log <<'PYTHON' || true
import re
import sys

said = open(sys.argv[1], errors="replace").read()
names = re.findall(r"^\s*\d+ - (\S+) \(Skipped\)$", said, re.M)
try:
    outputs = open(sys.argv[2], errors="replace").read()
except OSError:
    outputs = ""
if names:
    print("\nskipped, their tools missing:")
for name in names:
    output = re.search(r"^\d+/\d+ Test: " + re.escape(name) +
                       r"\n.*?^Output:\n-+\n(.*?)<end of output>",
                       outputs, re.M | re.S)
    lines = [l for l in (output.group(1) if output else "").splitlines()
             if l.strip()]
    print(f"  {name}: {lines[-1] if lines else 'it says not why'}")
PYTHON
exit "$status"
