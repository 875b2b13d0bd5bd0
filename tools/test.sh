#!/usr/bin/env bash
# Sets the machine up and runs every test: the strict build, the sanitizer build, and a short
# fuzzing smoke run. Rendering tests need a display, so the suites run inside Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
jobs="$(nproc)"
run_suite() {
  local preset="$1"
  "$root/tools/build.sh" "$preset"
  echo "== tests ($preset)"
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$root/build/$preset" --output-on-failure -j "$jobs"
}
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp}"
run_suite ci
run_suite asan
if [ -x "$root/tools/fuzz.sh" ]; then
  echo "== fuzz smoke"
  "$root/tools/fuzz.sh" --smoke
fi
