#!/usr/bin/env bash
# Builds, in the build folder BUILD, the probes of tests/include_direction:
# an include of a folder below builds, an include of a folder above or of
# another folder's private header fails, naming the header (as gcc or clang
# says it).
# Usage: tests/include_direction_test.sh CMAKE BUILD
set -uo pipefail
cmake=$1 build=$2
fail() { echo "include_direction: $*" >&2; exit 1; }
"$cmake" --build "$build" --target include_probe_below >/dev/null 2>&1 ||
  fail "an include of a folder below does not build"
for probe in view_reaches_run:run/grid_tasks.h \
             run_reaches_private_view:view/timeline_page.h; do
  target=include_probe_${probe%%:*} header=${probe#*:}
  if said=$("$cmake" --build "$build" --target "$target" 2>&1); then
    fail "$target built: its include of $header went against the direction"
  fi
  grep -Eq "$header(: No such file or directory|' file not found)" <<<"$said" ||
    fail "$target failed, but not for want of $header:"$'\n'"$said"
done
echo "include_direction: 3 probes as expected"
