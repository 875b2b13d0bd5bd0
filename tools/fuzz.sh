#!/usr/bin/env bash
# tools/fuzz.sh [--smoke | SECONDS]: builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz and fuzzes the table loader, seeded with the shipped
# tables. --smoke (the default) runs for 60 s, as CI does; a number runs for that many seconds.
# Exits non-zero when the fuzzer finds a crash, a leak, undefined behaviour or a hang; the input
# is left in build/fuzz/artifacts/ and belongs in tests/refdata as a regression case.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:---smoke}" in
  --smoke) seconds=60 ;;
  ''|*[!0-9]*) echo "usage: tools/fuzz.sh [--smoke | SECONDS]" >&2; exit 2 ;;
  *) seconds="$1" ;;
esac
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCARWORKS_FUZZ=ON -DCARWORKS_SANITIZE=ON -DCARWORKS_TESTS=OFF -DCARWORKS_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_tables
mkdir -p "$build/corpus" "$build/artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
echo "== fuzzing the table loader for ${seconds}s"
# New inputs go to the first corpus folder; the shipped tables are read-only seeds.
"$build/fuzz/fuzz_tables" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict="$root/fuzz/tables.dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
  "$build/corpus" "$root/assets/refdata"
