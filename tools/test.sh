#!/usr/bin/env bash
# Sets the machine up and runs every test: the strict build, the sanitizer build, the web page
# (its suites under node and the page in Chromium), and a short fuzzing smoke run. Rendering tests
# need a display, so the desktop suites run inside Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
jobs="$(nproc)"
# The trees take about 11 GB together; CI (CW_PRUNE_OBJECTS=1) drops each tree's object files once
# its suites have run, so the peak is about half that.
free_kb="$(df -Pk "$root" | awk 'NR == 2 { print $4 }')"
if [ "${free_kb:-0}" -lt $((12 * 1024 * 1024)) ]; then
  echo "warning: $((free_kb / 1024 / 1024)) GB free under $root; the build trees need about 11 GB" >&2
fi
prune_objects() {
  [ "${CW_PRUNE_OBJECTS:-0}" = 1 ] || return 0
  find "$root/build/$1" -name '*.o' -delete
}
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
  tally_ctest "$log"
  return "$rc"
}
# Adds one ctest log's closing line ("100% tests passed, 0 tests failed out of 215") to the totals.
tally_ctest() {
  local line total bad
  line="$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -n 1 || true)"
  total="$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")"
  bad="$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")"
  if [ -n "$line" ]; then
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  fi
}
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp}"
run_suite ci
# The browser page: the suites under node, then the page itself in Chromium.
"$root/tools/build.sh" web
"$root/tools/build.sh" web-tests
echo "== tests (web, under node)"
rc=0
ctest --test-dir "$root/build/web-tests" --output-on-failure -j "$jobs" 2>&1 | tee "$root/build/web-tests/ctest-output.txt" || rc=$?
tally_ctest "$root/build/web-tests/ctest-output.txt"
[ "$rc" -eq 0 ] || exit "$rc"
prune_objects web-tests
echo "== tests (web, in Chromium)"
log="$root/build/web-test/browser-output.txt"
mkdir -p "$root/build/web-test"
CW_CARWORKS_EXE="$root/build/ci/carworks" node --test "$root/tests/web/" 2>&1 | tee "$log" || rc=$?
pass_count="$(sed -nE 's/^# pass ([0-9]+)$/\1/p' "$log" | tail -n 1)"
fail_count="$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$log" | tail -n 1)"
passed=$((passed + ${pass_count:-0}))
failed=$((failed + ${fail_count:-1}))
[ "$rc" -eq 0 ] || exit "$rc"
prune_objects ci
run_suite asan
prune_objects asan
if [ -x "$root/tools/fuzz.sh" ]; then
  echo "== fuzz smoke"
  "$root/tools/fuzz.sh" --smoke
fi
echo "== all suites (strict, sanitizer and web builds)"
echo "$passed passed, $failed failed"
