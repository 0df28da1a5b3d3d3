#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed binary.
# Usage: tests/install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
for file in bin/scenarios bin/scenario-view bin/scenario-sweep share/man/man1/scenarios.1 \
  share/man/man1/scenario-view.1 share/man/man1/scenario-sweep.1 \
            share/scenarios/scenario.schema.json; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
expected='{
    "seed": 7,
    "bitrate": "",
    "latency": 0.5,
    "extended": true,
    "hint_size": 16,
    "nodes": {}
}'
actual=$("$prefix/bin/scenarios" 7 25 10 4 0 true false 0 2.5 0.00002 1.5e-7 32 '' 16 0.5)
[ "$actual" = "$expected" ] || { echo "installed binary wrote: $actual"; exit 1; }
"$prefix/bin/scenarios" 7 25 10 4 2 true false 0 2.5 0.00002 1.5e-7 32 x 16 0.5 |
  "$prefix/bin/scenario-view" stats >/dev/null || { echo "installed scenario-view failed"; exit 1; }
# The installed sweep finds the generator beside it.
"$prefix/bin/scenario-sweep" init "$prefix/grid.txt" &&
  "$prefix/bin/scenario-sweep" run --grid "$prefix/grid.txt" --out "$prefix/sweep" seed=1..2 &&
  [ "$(ls "$prefix/sweep"/*.json.zst | wc -l)" = 2 ] || { echo "installed scenario-sweep failed"; exit 1; }
echo "installed and ran from $prefix"
