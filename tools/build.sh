#!/usr/bin/env bash
# tools/build.sh [PRESET]: configure and build one build tree under build/<preset>.
#   release  optimised game and benchmarks (default)
#   ci       warnings are errors, debug info, assertions on
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer
#   web      the browser page (WebAssembly + WebGL 2) in build/web: index.html, carworks.js/.wasm/.data
#   web-tests  the platform and game suites compiled for node (no process spawning, no GL window)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-release}"
if [ "$preset" = web ] || [ "$preset" = web-tests ]; then
  # Emscripten 3.1.6 runs its optimiser under node: it needs Debian's node modules, and node 20
  # must not replace its fetch.
  export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
  export NODE_OPTIONS="${NODE_OPTIONS:+$NODE_OPTIONS }--no-experimental-fetch"
  "$root/tools/setup.sh"
  "$root/tools/web-sqlite.sh" "$root/build/web/third_party/sqlite"
  if [ "$preset" = web ]; then
    # Optimised for size: a third less to download than -O3, and the game is far from CPU-bound.
    emcmake cmake -S "$root" -B "$root/build/web" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCARWORKS_WERROR=ON \
      -DCARWORKS_BENCH=OFF -DCARWORKS_TESTS=OFF >/dev/null
  else
    # The suites that run under node (ctest --test-dir build/web-tests), sharing the page's SQLite.
    emcmake cmake -S "$root" -B "$root/build/web-tests" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCARWORKS_WERROR=ON \
      -DCARWORKS_BENCH=OFF -DCW_SQLITE_DIR="$root/build/web/third_party/sqlite" \
      "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" >/dev/null
  fi
  cmake --build "$root/build/$preset"
  exit 0
fi
case "$preset" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  ci) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCARWORKS_WERROR=ON) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DCARWORKS_SANITIZE=ON -DCARWORKS_WERROR=ON -DCARWORKS_BENCH=OFF) ;;
  *) echo "unknown preset: $preset (release, ci, asan, web, web-tests)" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$preset" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$root/build/$preset"
