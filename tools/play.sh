#!/usr/bin/env bash
# Sets the machine up, builds the game and starts it. Arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
"$root/tools/build.sh" release
exec "$root/build/release/carworks" "$@"
