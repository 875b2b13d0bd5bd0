#!/usr/bin/env bash
# Writes the desktop's landscape pictures (docs/images/desktop-landscape-main.png, -facility.png,
# -car.png, -showcase.png) in a 1280 x 720 window with the screen_shots tool, and a phone turned
# both ways (docs/images/turned-sideways-main.png, -showcase.png: started 390 x 844 and turned to
# 844 x 390, at device pixel ratio 2; turned-upright-*.png the reverse). Needs the ci build
# (./tools/build.sh ci) and a display (xvfb-run is used when there is none). The page's pictures
# at 844 x 390 come from node tools/web-landscape-shots.mjs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
run=()
[ -z "${DISPLAY:-}" ] && run=(xvfb-run -a -s "-screen 0 2000x2000x24")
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
for turn in "sideways 1688x780" "upright 780x1688"; do
  set -- $turn
  if ! "${run[@]}" "$root/build/ci/tools/shots/screen_shots" "$tmp" --size "$2" --turn --prefix "turned-$1" >"$tmp/log" 2>&1; then
    cat "$tmp/log" >&2
    exit 1
  fi
  for screen in main showcase; do
    cp "$tmp/turned-$1-$screen.png" "$root/docs/images/"
    echo "wrote docs/images/turned-$1-$screen.png"
  done
done
