#!/usr/bin/env bash
# Plays every receiver capture at 4800 baud into the system's cycle, linked
# directly and through the bridge, all in parallel at real time, and prints
# whether the view showed the fix in every cycle after the first.
#   tests/tools/measure-captures.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
captures=${TARNWHEEL_SHARED_DIR:-../shared}/nmea-captures
out=$(mktemp -d)
for capture in "$captures"/*.log; do
  for mode in direct bridge; do
    name=$(basename "$capture" .log)
    TARNWHEEL_MEASURE_CAPTURE=$capture TARNWHEEL_MEASURE_MODE=$mode \
      "$build/bin/test_tools" --gtest_filter='CaptureMeasurement.*' \
      >"$out/$name.$mode.out" 2>"$out/$name.$mode.cycles" &
  done
done
wait
echo "Cycles: F fix shown, Q a GGA without a fix, N no GGA at the start, - nothing received"
echo
echo "| capture | direct: fix every cycle after the first | direct: GGA first every cycle | direct cycles | bridge: fix every cycle after the first | bridge: GGA first every cycle | bridge cycles |"
echo "|---|---|---|---|---|---|---|"
for capture in "$captures"/*.log; do
  name=$(basename "$capture" .log)
  direct=$(grep -h '^RESULT' "$out/$name.direct.out" || echo "RESULT $name direct ? ? ? ?")
  bridge=$(grep -h '^RESULT' "$out/$name.bridge.out" || echo "RESULT $name bridge ? ? ? ?")
  read -r _ _ _ d_every d_gga d_count d_cycles <<<"$direct"
  read -r _ _ _ b_every b_gga b_count b_cycles <<<"$bridge"
  echo "| $name | $d_every ($d_count) | $d_gga | $d_cycles | $b_every ($b_count) | $b_gga | $b_cycles |"
done
echo "per-cycle logs: $out"
