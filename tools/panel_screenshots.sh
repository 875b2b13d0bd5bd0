#!/usr/bin/env bash
# Writes the debug panel's pictures (docs/images/debug-panel.png, debug-panel-lists.png) at
# 540 x 960 with the panel_shots tool. Needs the ci build (./tools/build.sh ci) and a display
# (xvfb-run is used when there is none).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
run=()
[ -z "${DISPLAY:-}" ] && run=(xvfb-run -a -s "-screen 0 1280x1024x24")
"${run[@]}" "$root/build/ci/tools/shots/panel_shots" "$root/docs/images"
