#!/usr/bin/env bash
# Checks that every C++ file is laid out as .clang-format says: clang-format
# would change nothing; and that no folder of C++ files (build trees aside)
# is missing from the list it checks.
# Usage: scripts/format-check.sh [SOURCE_DIR] [CLANG_FORMAT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
clang_format=${2:-clang-format}
folders=(common generator view run study sweep tests fuzz bench cmake)
for folder in */; do
  folder=${folder%/}
  [ -f "$folder/CMakeCache.txt" ] && continue
  if [[ " ${folders[*]} " != *" $folder "* ]] &&
    [ -n "$(find "$folder" \( -name '*.cpp' -o -name '*.h' \) -print -quit)" ]; then
    echo "format: $folder/ holds C++ files but is not in scripts/format-check.sh" >&2
    exit 1
  fi
done
mapfile -t files < <(find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) | sort)
"$clang_format" --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} files as .clang-format lays them out"
