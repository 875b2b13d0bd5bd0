#!/usr/bin/env bash
# Writes the desktop's landscape pictures (docs/images/desktop-landscape-main.png, -facility.png,
# -car.png, -showcase.png) in a 1280 x 720 window with the screen_shots tool. Needs the ci build
# (./tools/build.sh ci) and a display (xvfb-run is used when there is none). The page's pictures
# at 844 x 390 come from node tools/web-landscape-shots.mjs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
run=()
[ -z "${DISPLAY:-}" ] && run=(xvfb-run -a -s "-screen 0 1920x1200x24")
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# The game's log only when something went wrong.
if ! "${run[@]}" "$root/build/ci/tools/shots/screen_shots" "$tmp" --size 1280x720 --prefix desktop-landscape >"$tmp/log" 2>&1; then
  cat "$tmp/log" >&2
  exit 1
fi
for screen in main facility car showcase; do
  cp "$tmp/desktop-landscape-$screen.png" "$root/docs/images/"
  echo "wrote docs/images/desktop-landscape-$screen.png"
done
