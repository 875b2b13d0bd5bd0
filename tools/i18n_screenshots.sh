#!/usr/bin/env bash
# Writes every window in each shipped language at 450 x 800 (docs/images/i18n-<language>-*.png;
# the facility list twice: with its locked rows, and in built/ with every facility built) while
# checking the string tables. Needs the ci build (./tools/build.sh ci) and a display (xvfb-run is
# used when there is none).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
run=()
[ -z "${DISPLAY:-}" ] && run=(xvfb-run -a -s "-screen 0 1280x1024x24")
mkdir -p "$root/docs/images/i18n/built"
"${run[@]}" "$root/build/ci/tools/strings/string_check" --screenshots "$root/docs/images/i18n"
