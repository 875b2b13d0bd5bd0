#!/usr/bin/env bash
# Sets the machine up, builds the game alone (no test suites, benchmarks or web packages) and
# starts it. Arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh" --game
"$root/tools/build.sh" play
exec "$root/build/play/carworks" "$@"
