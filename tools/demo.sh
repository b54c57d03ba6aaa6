#!/usr/bin/env bash
# The demo flight of route B1 of the sample program directory.
#   With a display (X11 or Wayland): tarnwheel-gps flies the route into COM6
#   of a fresh program directory and Tarnwheel opens in a window; the pilot
#   presses Start and the flight begins as soon as Tarnwheel reads the
#   receiver.
#   Without one: tarnwheel-gps writes the flight into a log and renders it
#   with the program's own cycle, a frame of every cycle and an animated GIF
#   (and an MP4 with ffmpeg), in a few seconds.
#   --xvfb, without a display: the real program in an Xvfb server, on a
#   pseudo-terminal, pressing Start itself and taking a screenshot every
#   cycle, in quickened time.
#   Without a display it fails unless the logbook holds a take-off and a
#   landing, raw data was recorded and every leg of the route was sequenced.
# Usage: tools/demo.sh BUILD_DIR [--xvfb] (built with the targets tarnwheel,
# tarnwheel-gps). DEMO_TIME_SCALE=K sets how many times faster than real
# time the flight runs in a window or under Xvfb (default 4 in a window, 12
# under Xvfb; 1 is real time).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: tools/demo.sh BUILD_DIR [--xvfb]}
xvfb=false
[ "${2:-}" = --xvfb ] && xvfb=true
demo=$PWD/$build/demo
route=B1.txt
route_points=$(grep -c . "data/sample/$route")

headless=true
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  headless=false
fi
if $headless; then scale=${DEMO_TIME_SCALE:-12}; else scale=${DEMO_TIME_SCALE:-4}; fi

pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
trap cleanup EXIT

now_ms() { date +%s%3N; }
# Sleeps until a time of now_ms.
sleep_until() {
  local wait=$(($1 - $(now_ms)))
  if [ "$wait" -gt 0 ]; then sleep "$(printf '%d.%03d' $((wait / 1000)) $((wait % 1000)))"; fi
}

# A fresh program directory: the executable linked in, the sample's data
# files, and the route restored at Start from status.txt, as after a run
# that had chosen it. The program runs with its own runtime directory, so
# that a Tarnwheel the user has open elsewhere is not the one that answers.
rm -rf "$demo"
mkdir -p "$demo/frames" "$demo/runtime"
chmod 700 "$demo/runtime"
cp data/sample/*.txt "$demo/"
ln -s ../bin/tarnwheel "$demo/tarnwheel"
printf 'Route\n%s\nNext wpt\n0\n' "${demo//\//\\}\\$route" >"$demo/status.txt"

# What the flight must have left: a take-off and a landing in the logbook,
# raw data, and the last leg active in the route status.
check_flight() { # directory holding logbook.txt, raw-data.txt and status.txt
  local next_point failed=false
  next_point=$(sed -n 4p "$1/status.txt" 2>/dev/null)
  grep -q '^Start ' "$1/logbook.txt" 2>/dev/null || { echo "no take-off in the logbook" >&2; failed=true; }
  grep -q '^Landing ' "$1/logbook.txt" 2>/dev/null || { echo "no landing in the logbook" >&2; failed=true; }
  grep -q '^\$GPGGA' "$1/raw-data.txt" 2>/dev/null || { echo "no raw data recorded in flight" >&2; failed=true; }
  if [ "$next_point" != $((route_points - 1)) ]; then
    echo "the route's legs were not all sequenced (next point ${next_point:-none})" >&2
    failed=true
  fi
  if $failed; then return 1; fi
  echo "Demo flight complete: take-off, landing and all $((route_points - 1)) legs."
}

if $headless && ! $xvfb; then
  echo "Flying route $route into $demo/flight.log, then rendering it with Tarnwheel's own cycle:"
  "$build/bin/tarnwheel-gps" fly --dir "$demo" --route "$route" --altitude 3500 \
    --out "$demo/flight.log"
  "$build/bin/tarnwheel-gps" render "$demo/flight.log" --dir "$demo" --out "$demo/frames"
  check_flight "$demo/frames"
  exit
fi

# With a display the aircraft stays at the destination until the window closes.
hold=()
$headless || hold=(--hold)
"$build/bin/tarnwheel-gps" fly --dir "$demo" --route "$route" --link "$demo/COM6" --altitude 3500 \
  --time-scale "$scale" --wait-for-reader "${hold[@]}" >"$demo/tarnwheel-gps.log" 2>&1 &
sim=$!
pids+=("$sim")
for _ in $(seq 100); do
  [ -L "$demo/COM6" ] && break
  sleep 0.05
done
[ -L "$demo/COM6" ] || { cat "$demo/tarnwheel-gps.log"; echo "tarnwheel-gps did not start" >&2; exit 1; }

run_program() { # environment assignments for the program
  env "$@" TARNWHEEL_TIME_SCALE="$scale" XDG_RUNTIME_DIR="$demo/runtime" \
    "$demo/tarnwheel" >"$demo/tarnwheel.log" 2>&1 &
  program=$!
  pids+=("$program")
}

if ! $headless; then
  echo "Tarnwheel opens in a window: press Start, and watch route $route being flown"
  echo "($scale times faster than real time). Press ok in the title bar to end."
  run_program
  status=0
  wait "$program" || status=$?
  kill "$sim" 2>/dev/null || true
  # 1 after ok, 0 after the window's close button; anything else is a failure.
  if [ "$status" -gt 1 ]; then
    cat "$demo/tarnwheel.log"
    echo "Tarnwheel did not run (exit $status)" >&2
    exit 1
  fi
  echo "Logbook ($demo/logbook.txt):"
  sed 's/^/  /' "$demo/logbook.txt" 2>/dev/null || echo "  (empty)"
  exit 0
fi

# Without a display: an X server of our own, on a free display.
Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp 3>"$demo/xvfb.display" >"$demo/xvfb.log" 2>&1 &
pids+=("$!")
for _ in $(seq 200); do
  [ -s "$demo/xvfb.display" ] && break
  sleep 0.05
done
[ -s "$demo/xvfb.display" ] || { cat "$demo/xvfb.log"; echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n 1 "$demo/xvfb.display")
export DISPLAY
run_program DISPLAY="$DISPLAY"

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^GPS Tarnwheel 1\.1$' | head -1) ||
  { cat "$demo/tarnwheel.log"; echo "the Tarnwheel window did not appear" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
zoom=$((WIDTH / 240))
# Device points: Start lies at (18, 75) of the client area, below the
# 26-pixel bar; ok at (222, 13) in the bar.
click() { xdotool mousemove --window "$window" $(($1 * zoom + zoom / 2)) $(($2 * zoom + zoom / 2)) click 1; }

echo "Flying route $route, $scale times faster than real time; a frame every cycle:"
click 18 $((26 + 75))
started=$(now_ms)
# Cycles run from Start's end (after its one-second wait) every 4 seconds;
# each frame is taken half a cycle later, when the cycle has been drawn.
period=$((4000 / scale))
next=$((started + 1000 / scale + period / 2))
frames=0
while kill -0 "$sim" 2>/dev/null; do
  sleep_until "$next"
  if ! kill -0 "$program" 2>/dev/null; then
    cat "$demo/tarnwheel.log"
    echo "Tarnwheel ended in the middle of the flight" >&2
    exit 1
  fi
  frames=$((frames + 1))
  import -window "$window" "$demo/frames/$(printf 'frame-%04d.png' "$frames")"
  # The receiver's last second: phase, leg, speed and altitude.
  tail -n 1 "$demo/tarnwheel-gps.log" |
    awk -v n="$frames" '$3 == "leg" { printf "cycle %4d  %-8s leg %s to %-10s %4s kt %6s ft\n", n, $2, $4, $6, $9, $13 }'
  next=$((next + period))
  while [ "$next" -lt "$(now_ms)" ]; do next=$((next + period)); done
done

# Done, as the pilot would: status.txt gets the route's next point.
click 222 13
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.05
done

animation=$demo/flight.gif
echo "Making the animation of $frames frames..."
convert -delay 10 -loop 0 "$demo"/frames/frame-*.png -sample 50% "$animation"

echo
echo "Logbook ($demo/logbook.txt):"
sed 's/^/  /' "$demo/logbook.txt" 2>/dev/null || true
echo "Frames: $frames in $demo/frames/"
echo "Animation: $animation"

check_flight "$demo"
