#!/usr/bin/env bash
# Writes the car's pictures (docs/images/car-half-built.png, showcase.png, car-to-parking.png) at
# 540 x 960 with the car_shots tool. Needs the ci build (./tools/build.sh ci) and a display
# (xvfb-run is used when there is none).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
run=()
[ -z "${DISPLAY:-}" ] && run=(xvfb-run -a -s "-screen 0 1280x1024x24")
"${run[@]}" "$root/build/ci/tools/shots/car_shots" "$root/docs/images"
