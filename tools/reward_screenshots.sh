#!/usr/bin/env bash
# Writes the reward screens' pictures (docs/images/reward-*.png, ads-window.png, ads-window-paced.png,
# stand-in-ad.png, offline-earnings.png) at 540 x 960 by running their drawing test with CW_SCREENSHOT_DIR.
# Needs the ci build (./tools/build.sh ci) and a display (xvfb-run is used when there is none).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
run=()
[ -z "${DISPLAY:-}" ] && run=(xvfb-run -a -s "-screen 0 1280x1024x24")
CW_SCREENSHOT_DIR="$root/docs/images" "${run[@]}" "$root/build/ci/tests/test_rewards" --gtest_filter='RewardScreensTest.*'
