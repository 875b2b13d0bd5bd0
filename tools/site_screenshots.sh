#!/usr/bin/env bash
# Retakes the site's pictures in docs/images at 450 x 800 ("phone-" names) and 540 x 960: the
# main screen early, the offline window, the main screen, a worker carrying, the facility window
# scrolled and the car window after eight hours of play, and the showcase with the offers up. The
# eight hours are `carworks sim --hours 8` (eager player, seed 7; a few minutes), its save played
# on in the window.
# Needs the ci build (./tools/build.sh ci), xvfb-run and sqlite3; SIM_SAVE=FILE plays that save
# instead of simulating again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$root/build/ci/carworks"
images="$root/docs/images"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ -n "${SIM_SAVE:-}" ]; then
  mkdir -p "$work/sim/data" && cp "$SIM_SAVE" "$work/sim/data/save.db"  # an eight-hour save made before
else
  "$game" sim --hours 8 --player eager --seed 7 --report "$work/sim" > "$work/sim.log"
fi
save="$work/sim/data/save.db"
# The player comes back an hour after the simulated play ended.
back=$(( $(sqlite3 "$save" "select value from prefs where key = 'OfflineDate'") + 3600 ))

# Early: the first screen, then the facility list.
cat > "$work/early.jsonl" <<'STEPS'
{"at": 2, "do": "Screenshot", "file": "main.png"}
{"at": 2.5, "do": "Quit"}
STEPS
# Eight hours in: the offline window on return, collected; the busy site; workers carrying.
cat > "$work/late.jsonl" <<'STEPS'
{"at": 3, "do": "Screenshot", "file": "offline.png"}
{"at": 3.5, "do": "Tap", "screen": [540, 1448]}
{"at": 8, "do": "Screenshot", "file": "carrying.png"}
{"at": 20, "do": "Screenshot", "file": "main-8h.png"}
{"at": 20.5, "do": "Tap", "screen": [320, 1728]}
{"at": 22, "do": "Drag", "from": [540, 1500], "to": [540, 700], "seconds": 0.4}
{"at": 24, "do": "Screenshot", "file": "facility-scrolled.png"}
{"at": 24.5, "do": "Tap", "screen": [962, 283]}
{"at": 26, "do": "Tap", "screen": [760, 1728]}
{"at": 28, "do": "Screenshot", "file": "car-window.png"}
{"at": 29, "do": "Quit"}
STEPS
# The car complete: the showcase opens at start (the offline window over it, collected); the
# offers come a minute later.
cat > "$work/showcase.jsonl" <<'STEPS'
{"at": 3.5, "do": "Tap", "screen": [540, 1448]}
{"at": 75, "do": "Screenshot", "file": "showcase.png"}
{"at": 75.5, "do": "Quit"}
STEPS

# shoot SCREEN PREFIX: the xvfb screen that gives the window size, the picture names' prefix.
shoot() {
  local screen="$1" prefix="$2" run
  run() {  # run NAME SCRIPT [SAVE]
    local dir="$work/$prefix$1"
    mkdir -p "$dir/data" "$dir/out"
    [ -n "${3:-}" ] && cp "$3" "$dir/data/save.db"
    xvfb-run -a -s "-screen 0 ${screen}x24" "$game" --data-dir "$dir/data" --script "$2" --output-dir "$dir/out" \
      --seed 1 --clock "$back" > "$dir/log" 2>&1
  }
  run early "$work/early.jsonl"
  run late "$work/late.jsonl" "$save"
  cp "$save" "$work/complete.db"
  sqlite3 "$work/complete.db" "update prefs set value = 3 where key like 'CAR_PART_STATE_%'"
  run showcase "$work/showcase.jsonl" "$work/complete.db"
  cp "$work/${prefix}early/out/main.png" "$images/${prefix}main.png"
  cp "$work/${prefix}late/out/offline.png" "$images/${prefix}offline-8h.png"
  cp "$work/${prefix}late/out/main-8h.png" "$images/${prefix}main-8h.png"
  cp "$work/${prefix}late/out/carrying.png" "$images/${prefix}worker-carrying.png"
  cp "$work/${prefix}showcase/out/showcase.png" "$images/${prefix}showcase-offers.png"
  cp "$work/${prefix}late/out/facility-scrolled.png" "$images/${prefix}facility-window-scrolled.png"
  cp "$work/${prefix}late/out/car-window.png" "$images/${prefix}car-window-late.png"
}
shoot 800x942 phone-
shoot 1000x1130 ""
