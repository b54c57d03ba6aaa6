#!/usr/bin/env bash
# CPU per cycle of the real program in its window (Qt backend, under Xvfb)
# on the demo flight, against the same cycles through the test backend with
# the same raster (sample_flight_bench), and the share of Qt's pool threads.
# Usage: bench/cycle_cpu.sh BUILD_DIR (with tarnwheel, tarnwheel-gps and the
# benchmarks built). CYCLE_CPU_SCALE=K runs the platform's clocks K times
# faster (default 12); CYCLE_CPU_CYCLES=N measures N cycles (default 60).
# Then, on the same display and at the same period, a bare Qt window showing
# a raster at the same zoom (window_floor): what Qt and X11 alone cost a
# frame. CYCLE_CPU_PERF=FILE records a profile of the program meanwhile.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: bench/cycle_cpu.sh BUILD_DIR}
scale=${CYCLE_CPU_SCALE:-12}
cycles=${CYCLE_CPU_CYCLES:-60}
work=$PWD/$build/cycle-cpu
period_ms=$((4000 / scale))

pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
cp data/sample/*.txt "$work/"
ln -s ../bin/tarnwheel "$work/tarnwheel"
printf 'Route\n%s\nNext wpt\n0\n' "${work//\//\\}\\B1.txt" >"$work/status.txt"

"$build/bin/tarnwheel-gps" fly --dir "$work" --route B1.txt --link "$work/COM6" --altitude 3500 \
  --time-scale "$scale" --wait-for-reader --quiet >"$work/tarnwheel-gps.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
  [ -L "$work/COM6" ] && break
  sleep 0.05
done

Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp 3>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 &
pids+=("$!")
for _ in $(seq 200); do
  [ -s "$work/xvfb.display" ] && break
  sleep 0.05
done
export DISPLAY=:$(head -n 1 "$work/xvfb.display")
TARNWHEEL_TIME_SCALE=$scale XDG_RUNTIME_DIR="$work/runtime" "$work/tarnwheel" >"$work/tarnwheel.log" 2>&1 &
program=$!
pids+=("$program")
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^GPS Tarnwheel 1\.1$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
zoom=$((WIDTH / 240))
# Start lies at (18, 75) of the client area, below the 26-pixel bar.
xdotool mousemove --window "$window" $((18 * zoom + zoom / 2)) $(((26 + 75) * zoom + zoom / 2)) click 1

# CPU time of the whole process (utime + stime of /proc/PID/stat, in clock
# ticks), and of the threads of Qt's pools with their context switches.
process_ticks() { awk '{ print $14, $15 }' "/proc/$program/stat"; }
# Nanoseconds on a CPU of all the process's threads (the scheduler's count,
# finer than the clock ticks of utime and stime).
process_ns() { cat /proc/"$program"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }
pool_threads() { # ticks switches count
  local ticks=0 switches=0 count=0 task
  for task in /proc/"$program"/task/*; do
    [ "$(cat "$task/comm")" = "Thread (pooled)" ] || continue
    count=$((count + 1))
    ticks=$((ticks + $(awk '{ print $14 + $15 }' "$task/stat")))
    switches=$((switches + $(awk '/ctxt_switches/ { s += $2 } END { print s }' "$task/status")))
  done
  echo "$ticks $switches $count"
}

# Into the flight (the receiver waits for the first read), then measure.
sleep "$(awk -v p="$period_ms" 'BEGIN { printf "%.3f", 10 * p / 1000 }')"
read -r utime_before stime_before < <(process_ticks)
ns_before=$(process_ns)
read -r pool_ticks_before pool_switches_before _ < <(pool_threads)
started=$(date +%s%N)
if [ -n "${CYCLE_CPU_PERF:-}" ]; then
  perf record --call-graph dwarf,16384 -o "$CYCLE_CPU_PERF" -p "$program" -- \
    sleep "$(awk -v p="$period_ms" -v n="$cycles" 'BEGIN { printf "%.3f", n * p / 1000 }')" 2>/dev/null
else
  sleep "$(awk -v p="$period_ms" -v n="$cycles" 'BEGIN { printf "%.3f", n * p / 1000 }')"
fi
read -r utime_after stime_after < <(process_ticks)
ns_after=$(process_ns)
read -r pool_ticks_after pool_switches_after pool_count < <(pool_threads)
elapsed_ns=$(($(date +%s%N) - started))
kill -0 "$program" || { cat "$work/tarnwheel.log"; echo "Tarnwheel ended early" >&2; exit 1; }

tick_hz=$(getconf CLK_TCK)
measured=$(awk -v e="$elapsed_ns" -v p="$period_ms" 'BEGIN { printf "%.1f", e / 1e6 / p }')
per_cycle() { awk -v t="$1" -v hz="$tick_hz" -v n="$measured" 'BEGIN { printf "%.0f", t / hz * 1e6 / n }'; }
real_us=$(awk -v t=$((ns_after - ns_before)) -v n="$measured" 'BEGIN { printf "%.0f", t / 1e3 / n }')
user_us=$(per_cycle $((utime_after - utime_before)))
system_us=$(per_cycle $((stime_after - stime_before)))
pool_us=$(awk -v t=$((pool_ticks_after - pool_ticks_before)) -v hz="$tick_hz" -v n="$measured" \
  'BEGIN { printf "%.0f", t / hz * 1e6 / n }')
pool_wakeups=$((pool_switches_after - pool_switches_before))

test_us=$(QT_QPA_PLATFORM=offscreen "$build/bin/sample_flight_bench" \
  --benchmark_filter=BM_CycleSampleFlight --benchmark_format=csv 2>/dev/null |
  awk -F, '/^"BM_CycleSampleFlight"/ { printf "%.1f", $4 }')

floor=$("$build/bin/window_floor" "$period_ms" "${CYCLE_CPU_FLOOR_FRAMES:-30}" 2>/dev/null)

echo "real program under Xvfb: $real_us us CPU per cycle over $measured cycles (time scale $scale);"
echo "  of it user $user_us us, system $system_us us (clock ticks of $((1000000 / tick_hz)) us)"
echo "  Qt pool threads: $pool_count, $pool_us us per cycle, $pool_wakeups context switches"
echo "test backend, same cycles and raster: $test_us us CPU per cycle"
echo "bare Qt window at the same zoom and period (the window system's floor):"
echo "$floor" | sed 's/^/  /'
tile_us=$(echo "$floor" | awk '/one tile/ { print $4 }')
awk -v f="$tile_us" -v t="$test_us" 'BEGIN { if (f > 0) printf "  one tile a frame / test backend = %.2f\n", f / t }'
awk -v r="$real_us" -v t="$test_us" 'BEGIN {
  ratio = r / t
  printf "ratio real program / test backend = %.2f (aim at most 3.00): %s\n", ratio, ratio <= 3 ? "met" : "NOT MET" }'
