#!/usr/bin/env bash
# tools/fuzz.sh [--smoke | SECONDS]: builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz and fuzzes, one after the other, the table loader
# (seeded with the shipped tables), the save import reader (fuzz/seeds/save) and the template
# loader (the shipped templates). --smoke (the default) runs each for 60 s, as CI does; a number
# runs each for that many seconds. Exits non-zero when a fuzzer finds a crash, a leak, undefined
# behaviour or a hang; the input is left in build/fuzz/artifacts/ and belongs in the tests of
# that reader as a regression case.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:---smoke}" in
  --smoke) seconds=60 ;;
  ''|*[!0-9]*) echo "usage: tools/fuzz.sh [--smoke | SECONDS]" >&2; exit 2 ;;
  *) seconds="$1" ;;
esac
build="$root/build/fuzz"
(cd "$root" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz)
mkdir -p "$build/corpus/tables" "$build/corpus/save" "$build/corpus/prefab" "$build/artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
echo "== fuzzing the table loader for ${seconds}s"
# New inputs go to the first corpus folder; the shipped tables are read-only seeds.
"$build/fuzz/fuzz_tables" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict="$root/fuzz/tables.dict" -artifact_prefix="$build/artifacts/tables-" -print_final_stats=1 \
  "$build/corpus/tables" "$root/assets/refdata"
echo "== fuzzing the save import reader for ${seconds}s"
"$build/fuzz/fuzz_save_import" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$build/artifacts/save-" -print_final_stats=1 "$build/corpus/save" "$root/fuzz/seeds/save"
echo "== fuzzing the template loader for ${seconds}s"
"$build/fuzz/fuzz_prefab" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$build/artifacts/prefab-" -print_final_stats=1 "$build/corpus/prefab" "$root/assets/Prefab" "$root/assets/ui" "$root/fuzz/seeds/prefab"
