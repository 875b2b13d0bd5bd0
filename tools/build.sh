#!/usr/bin/env bash
# tools/build.sh [PRESET]: configure and build one build tree under build/<preset>.
#   release  optimised game and benchmarks (default)
#   ci       warnings are errors, debug info, assertions on
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-release}"
case "$preset" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  ci) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCARWORKS_WERROR=ON) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DCARWORKS_SANITIZE=ON -DCARWORKS_WERROR=ON -DCARWORKS_BENCH=OFF) ;;
  *) echo "unknown preset: $preset (release, ci, asan)" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$preset" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$root/build/$preset"
