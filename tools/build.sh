#!/usr/bin/env bash
# tools/build.sh [PRESET]: configure and build one preset of CMakePresets.json under build/<preset>,
# as an IDE would (cmake --preset P && cmake --build --preset P).
#   release    optimised game and benchmarks (default)
#   play       the optimised game alone: no tests, benchmarks or web packages (tools/play.sh)
#   debug      no optimisation, assertions on
#   ci         warnings are errors, -O2 without debug info (fast to build), the bus checks on
#   asan       AddressSanitizer + UndefinedBehaviorSanitizer
#   fuzz       the libFuzzer targets (clang; tools/fuzz.sh runs them)
#   web        the browser page (WebAssembly + WebGL 2) in build/web: index.html, carworks.js/.wasm/.data
#   web-tests  the platform and game suites compiled for node (no process spawning, no GL window)
# Every preset but ci and debug compiles in batches (cmake/Unity.cmake); CW_UNITY=1/0 overrides.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-release}"
case "$preset" in
  release|play|debug|ci|asan|fuzz) ;;
  web|web-tests)
    # Emscripten 3.1.6 runs its optimiser under node: it needs Debian's node modules, and node 20
    # must not replace its fetch.
    export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
    export NODE_OPTIONS="${NODE_OPTIONS:+$NODE_OPTIONS }--no-experimental-fetch"
    "$root/tools/setup.sh"
    # Both web trees share the page's SQLite and its Dear ImGui (the debug panel), built from
    # Debian's source packages.
    "$root/tools/web-source-package.sh" sqlite "$root/build/web/third_party/sqlite"
    "$root/tools/web-source-package.sh" imgui "$root/build/web/third_party/imgui"
    ;;
  *) echo "unknown preset: $preset (release, play, debug, ci, asan, fuzz, web, web-tests)" >&2; exit 2 ;;
esac
cd "$root"
# CW_UNITY=1 (CI's clean builds) or 0 overrides the preset's choice of batched compilation.
unity=()
case "${CW_UNITY:-}" in
  1) unity=(-DCARWORKS_UNITY=ON) ;;
  0) unity=(-DCARWORKS_UNITY=OFF) ;;
esac
cmake --preset "$preset" "${unity[@]}" >/dev/null
cmake --build --preset "$preset"
