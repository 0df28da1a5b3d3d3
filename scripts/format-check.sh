#!/usr/bin/env bash
# Checks that every C++ file is laid out as .clang-format says: clang-format
# would change nothing. Usage: scripts/format-check.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
mapfile -t files < <(find common src view sweeper study tests fuzz bench \( -name '*.cpp' -o -name '*.h' \) | sort)
clang-format --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} files as .clang-format lays them out"
