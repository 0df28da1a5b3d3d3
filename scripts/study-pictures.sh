#!/usr/bin/env bash
# Makes the pictures the README shows from its own examples: runs its blocks
# (tests/readme_test.py) and copies the SVG pictures they make into docs/
# (docs/study-first-meeting.svg, docs/study-trade-off.svg, docs/study-cdf.svg,
# docs/timeline.svg),
# then takes a screenshot of the page they make with headless chromium
# (docs/study-page.png), of it zoomed (docs/study-page-zoomed.png) and with
# a selection (docs/study-page-selection.png). Run it when an example or a picture's drawing
# changes; the readme_examples test fails until then.
# Usage: scripts/study-pictures.sh [BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/tests/readme_test.py" --update-pictures --folder "$work/run" \
  "$root/README.md" "$build"
for shot in "study-page.png" "study-page-zoomed.png#window=100,200" \
  "study-page-selection.png#window=0,400&selection=120,220"; do
  chromium --headless --disable-gpu --no-sandbox --disable-background-networking \
    --no-first-run --user-data-dir="$work/profile" --hide-scrollbars \
    --window-size=1180,600 --screenshot="$root/docs/${shot%%#*}" \
    "file://$work/run/page.html${shot#*.png}" 2>/dev/null
done
