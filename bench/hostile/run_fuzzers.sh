#!/usr/bin/env bash
# Runs the libFuzzer targets of tests/fuzz (the picture loader and the WMF
# player) for a chosen time each, side by side, and reports what they found.
#
#   bench/hostile/run_fuzzers.sh [seconds per target (1800)] [work folder]
#
# FUZZ_TARGETS names fewer targets (default: both).  With 0 seconds it
# only replays the seed corpus once through each target
# (what CI runs, so that the targets keep building and every seed passes
# the sanitizers).
# Builds the "fuzz" preset (clang, -fsanitize=fuzzer,address,undefined).
# Each target starts from a copy of the committed seed corpus, with the
# dictionary of JPEG/GIF/BMP/ICO markers and WMF record types, under
# -rss_limit_mb=2048; leaks are not reported (the system's fontconfig keeps
# its caches to the end).  Both targets decode each input as the program
# does, for a cell within the cell's decode time (1 s) and for the viewer
# within the viewer's (2 s): an input may rightly take those 3 s, plus
# what the record or read in hand when a deadline passes still takes (one
# record's work stays within the player's bound, 1.5 s, slower under the
# sanitizers).  So a unit is slow past 6 s and timed out past 10 s, and
# either means that a deadline failed to stop a decode.  Findings are kept
# in <work>/<target>/findings: crash-*, oom-*, timeout-* and slow-unit-*.
# A finding, once fixed, goes into tests/fuzz/corpus, which the
# bounded run of CI (fuzz.picture_fuzz) replays.  Exits 1 when anything was
# found.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-1800}
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/fuzz-XXXXXX")}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null
read -r -a targets <<<"${FUZZ_TARGETS:-picture_libfuzzer wmf_libfuzzer}"
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/findings"
  cp tests/fuzz/corpus/* "$work/$t/corpus/"
  if [ "$seconds" = 0 ]; then length=(-runs=0); else length=(-max_total_time="$seconds"); fi
  # libFuzzer stops at its first crash, OOM or timeout: the time it ran is
  # kept beside its log.
  (
    start=$SECONDS
    code=0
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "build/fuzz/$t" \
      "${length[@]}" -rss_limit_mb=2048 -timeout=10 -report_slow_units=6 \
      -dict=tests/fuzz/pictures.dict -artifact_prefix="$work/$t/findings/" \
      -print_final_stats=1 "$work/$t/corpus" >"$work/$t/log.txt" 2>&1 || code=$?
    echo $((SECONDS - start)) >"$work/$t/seconds"
    exit $code
  ) &
done
status=0
for job in $(jobs -p); do wait "$job" || status=1; done
found=$status
for t in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t/log.txt" | grep -o '[0-9]*$' || echo 0)
  count() { find "$work/$t/findings" -name "$1-*" | wc -l; }
  crashes=$(count crash); ooms=$(count oom); timeouts=$(count timeout); slow=$(count slow-unit)
  echo "$t: ran $(cat "$work/$t/seconds") s, ${runs:-0} inputs, corpus $(ls "$work/$t/corpus" | wc -l) files;" \
    "crashes $crashes, out of memory $ooms, timeouts $timeouts, slow units $slow"
  [ $((crashes + ooms + timeouts + slow)) -eq 0 ] || found=1
done
echo "logs and findings: $work"
exit $found
