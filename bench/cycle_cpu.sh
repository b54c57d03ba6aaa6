#!/usr/bin/env bash
# The real program in its window (Qt backend, under Xvfb) flying the demo
# flight, side by side with a bare Qt window that shows a raster of the same
# size at the same zoom and period and changes all of it every frame
# (bench/window_floor in its full-change mode): what Qt and X11 alone cost a
# frame. Both run at once on the same display; each round measures both over
# the same interval: CPU of the whole process (the scheduler's nanoseconds of
# all its threads) and wakeups (voluntary context switches of all its
# threads), per cycle and per frame. Printed: every round, then the median
# and range of each ratio over the rounds, with its aim.
# Two feeds, one after the other:
# - at once: each second's sentences reach the program in one write, as
#   gpsd's bridge and receivers on USB hand them on. What the frame costs;
#   the aims are judged here.
# - line: one byte after the other at 4800 baud, as from a receiver on a
#   serial line. A cycle whose read begins inside the receiver's burst waits
#   for the burst's end (the port's 20 ms interval time-out) and wakes each
#   time bytes arrive; how often that happens depends on where the cycles
#   fall against the receiver's seconds. Printed for what it costs.
# Usage: bench/cycle_cpu.sh BUILD_DIR (with tarnwheel, tarnwheel-gps and
# window_floor built). CYCLE_CPU_SCALE=K runs the platform's clocks K times
# faster (default 12); CYCLE_CPU_ROUNDS=R rounds (default 5, at least 5 for
# the figures) of CYCLE_CPU_CYCLES=N cycles (default 30);
# CYCLE_CPU_FEEDS="at-once line" the feeds (default both).
# CYCLE_CPU_PERF=FILE records a profile of the program over all rounds of
# the first feed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: bench/cycle_cpu.sh BUILD_DIR}
scale=${CYCLE_CPU_SCALE:-12}
cycles=${CYCLE_CPU_CYCLES:-30}
rounds=${CYCLE_CPU_ROUNDS:-5}
feeds=${CYCLE_CPU_FEEDS:-at-once line}
period_ms=$((4000 / scale))

. bench/bench_lib.sh
trap 'stop_pids; stop_xvfb' EXIT
seconds_of() { awk -v p="$period_ms" -v n="$1" 'BEGIN { printf "%.3f", n * p / 1000 }'; }

all=$PWD/$build/cycle-cpu
rm -rf "$all"
mkdir -p "$all"
start_xvfb "$all/xvfb"

one_feed() { # feed
  local feed=$1 work=$all/$1 line=()
  [ "$feed" = at-once ] && line=(--at-once)
  make_program_dir "$work" "$build"

  "$build/bin/tarnwheel-gps" fly --dir "$work" --route B1.txt --link "$work/COM6" --altitude 3500 \
    --time-scale "$scale" --wait-for-reader "${line[@]}" --quiet >"$work/tarnwheel-gps.log" 2>&1 &
  pids+=("$!")
  wait_for 100 test -L "$work/COM6" || { cat "$work/tarnwheel-gps.log" >&2; echo "the receiver did not start" >&2; exit 1; }

  TARNWHEEL_TIME_SCALE=$scale XDG_RUNTIME_DIR="$work/runtime" "$work/tarnwheel" >"$work/tarnwheel.log" 2>&1 &
  local program=$!
  pids+=("$program")
  press_start "$program"

  # The bare window, changing all of its client area every period until it
  # is stopped.
  "$build/bin/window_floor" "$period_ms" 0 whole >"$work/window_floor.log" 2>&1 &
  local floor=$!
  pids+=("$floor")

  # Into the flight (the receiver waits for the first read), then measure.
  sleep "$(seconds_of 10)"
  if [ -n "${CYCLE_CPU_PERF:-}" ] && [ "$feed" = "${feeds%% *}" ]; then
    perf record --call-graph dwarf,16384 -o "$CYCLE_CPU_PERF" -p "$program" -- \
      sleep "$(seconds_of $((rounds * cycles)))" 2>/dev/null &
    pids+=("$!")
  fi
  local results=$work/rounds.txt round
  : >"$results"
  echo "feed $feed, round: program us CPU per cycle, wakeups per cycle | bare window us per frame, wakeups per frame"
  for round in $(seq "$rounds"); do
    local program_ns program_wakeups floor_ns floor_wakeups started elapsed_ns
    program_ns=$(process_ns "$program")
    program_wakeups=$(process_wakeups "$program")
    floor_ns=$(process_ns "$floor")
    floor_wakeups=$(process_wakeups "$floor")
    started=$(date +%s%N)
    sleep "$(seconds_of "$cycles")"
    program_ns=$(($(process_ns "$program") - program_ns))
    program_wakeups=$(($(process_wakeups "$program") - program_wakeups))
    floor_ns=$(($(process_ns "$floor") - floor_ns))
    floor_wakeups=$(($(process_wakeups "$floor") - floor_wakeups))
    elapsed_ns=$(($(date +%s%N) - started))
    kill -0 "$program" || { cat "$work/tarnwheel.log"; echo "Tarnwheel ended early" >&2; exit 1; }
    kill -0 "$floor" || { cat "$work/window_floor.log"; echo "window_floor ended early" >&2; exit 1; }
    awk -v r="$round" -v e="$elapsed_ns" -v p="$period_ms" -v pn="$program_ns" -v pw="$program_wakeups" \
      -v fn="$floor_ns" -v fw="$floor_wakeups" 'BEGIN {
        n = e / 1e6 / p
        printf "%d %.1f %.2f %.1f %.2f\n", r, pn / 1e3 / n, pw / n, fn / 1e3 / n, fw / n }' |
      tee -a "$results" |
      awk '{ printf "  %d: %6.0f us, %5.2f wakeups | %6.0f us, %5.2f wakeups\n", $1, $2, $3, $4, $5 }'
  done
  stop_pids

  local cpu_ratio wakeup_excess cpu_aim="" wakeup_aim=""
  cpu_ratio=$(awk '{ print $2 / $4 }' "$results" | median)
  wakeup_excess=$(awk '{ print $3 - $5 }' "$results" | median)
  if [ "$feed" = at-once ]; then
    cpu_aim=" (aim at most 1.20): $(judged "$cpu_ratio" 1.2)"
    wakeup_aim=" (aim at most 1.00): $(judged "$wakeup_excess" 1)"
  fi
  echo "feed $feed, over $rounds rounds of $cycles cycles (time scale $scale, period $period_ms ms, zoom $zoom):"
  echo "  program CPU per cycle: $(awk '{ print $2 }' "$results" | summary) us;" \
    "bare window per frame: $(awk '{ print $4 }' "$results" | summary) us"
  echo "  ratio program CPU / bare window CPU: $(awk '{ print $2 / $4 }' "$results" | summary)$cpu_aim"
  echo "  program wakeups per cycle: $(awk '{ print $3 }' "$results" | summary);" \
    "bare window per frame: $(awk '{ print $5 }' "$results" | summary)"
  echo "  program wakeups - bare window wakeups: $(awk '{ print $3 - $5 }' "$results" | summary)$wakeup_aim"
}

for feed in $feeds; do
  case $feed in
  at-once | line) one_feed "$feed" ;;
  *) echo "unknown feed $feed (at-once or line)" >&2; exit 2 ;;
  esac
done
