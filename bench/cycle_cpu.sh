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

pids=()
stop_feed() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}
xvfb=
cleanup() {
  stop_feed
  [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
}
trap cleanup EXIT

# Nanoseconds on a CPU and voluntary context switches of all of a
# process's threads.
process_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }
process_wakeups() {
  cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }'
}
seconds_of() { awk -v p="$period_ms" -v n="$1" 'BEGIN { printf "%.3f", n * p / 1000 }'; }
# The median and range of a column of numbers.
summary() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f (range %.2f to %.2f)", m, v[1], v[NR] }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
judged() { # value aim
  awk -v v="$1" -v a="$2" 'BEGIN { print v <= a ? "met" : "NOT MET" }'
}

all=$PWD/$build/cycle-cpu
rm -rf "$all"
mkdir -p "$all"
Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp 3>"$all/xvfb.display" >"$all/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$all/xvfb.display" ] && break
  sleep 0.05
done
export DISPLAY=:$(head -n 1 "$all/xvfb.display")

one_feed() { # feed
  local feed=$1 work=$all/$1 line=()
  [ "$feed" = at-once ] && line=(--at-once)
  mkdir -p "$work/runtime"
  chmod 700 "$work/runtime"
  cp data/sample/*.txt "$work/"
  ln -s "$PWD/$build/bin/tarnwheel" "$work/tarnwheel"
  printf 'Route\n%s\nNext wpt\n0\n' "${work//\//\\}\\B1.txt" >"$work/status.txt"

  "$build/bin/tarnwheel-gps" fly --dir "$work" --route B1.txt --link "$work/COM6" --altitude 3500 \
    --time-scale "$scale" --wait-for-reader "${line[@]}" --quiet >"$work/tarnwheel-gps.log" 2>&1 &
  pids+=("$!")
  for _ in $(seq 100); do
    [ -L "$work/COM6" ] && break
    sleep 0.05
  done
  [ -L "$work/COM6" ] || { cat "$work/tarnwheel-gps.log" >&2; echo "the receiver did not start" >&2; exit 1; }

  TARNWHEEL_TIME_SCALE=$scale XDG_RUNTIME_DIR="$work/runtime" "$work/tarnwheel" >"$work/tarnwheel.log" 2>&1 &
  local program=$!
  pids+=("$program")
  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program" --name '^GPS Tarnwheel 1\.1$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  zoom=$((WIDTH / 240))
  # Start lies at (18, 75) of the client area, below the 26-pixel bar.
  xdotool mousemove --window "$window" $((18 * zoom + zoom / 2)) $(((26 + 75) * zoom + zoom / 2)) click 1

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
  stop_feed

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
