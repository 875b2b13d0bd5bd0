#!/usr/bin/env bash
# Sets the machine up and runs every test: the strict build, the sanitizer build, and a short
# fuzzing smoke run. Rendering tests need a display, so the suites run inside Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
jobs="$(nproc)"
passed=0
failed=0
run_suite() {
  local preset="$1" log
  "$root/tools/build.sh" "$preset"
  echo "== tests ($preset)"
  log="$root/build/$preset/ctest-output.txt"
  local rc=0
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$root/build/$preset" --output-on-failure -j "$jobs" 2>&1 | tee "$log" || rc=$?
  # "100% tests passed, 0 tests failed out of 215"
  local line total bad
  line="$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)"
  total="$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")"
  bad="$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")"
  if [ -n "$line" ]; then
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  fi
  return "$rc"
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
echo "== all suites (strict and sanitizer builds)"
echo "$passed passed, $failed failed"
