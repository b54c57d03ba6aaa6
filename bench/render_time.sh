#!/usr/bin/env bash
# Wall time of tarnwheel-gps render as a whole process on the demo flight
# (route B1 of the sample data, 305 cycles): the frames alone, then the
# frames with the GIF (and the MP4 when ffmpeg is installed). Each is run
# once to warm up and then RENDER_TIME_RUNS times (default 5); the median
# and the range are printed. The aim: the frames in under 1 second.
# Usage: bench/render_time.sh BUILD_DIR (with tarnwheel-gps built).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: bench/render_time.sh BUILD_DIR}
runs=${RENDER_TIME_RUNS:-5}
work=$PWD/$build/render-time
gps=$PWD/$build/bin/tarnwheel-gps

rm -rf "$work"
mkdir -p "$work"
cp data/sample/*.txt "$work/"
"$gps" fly --dir "$work" --route B1.txt --altitude 3500 --time 09:05 --out "$work/flight.log" >/dev/null

# Seconds of wall time, one line a run.
time_runs() { # arguments of render after the recording
  for run in $(seq 0 "$runs"); do
    local start end
    start=$EPOCHREALTIME
    "$gps" render "$work/flight.log" --dir "$work" --route B1.txt --out "$work/frames" --quiet "$@"
    end=$EPOCHREALTIME
    # The first run warms the caches up and is not counted.
    [ "$run" -gt 0 ] && echo "$start $end" | awk '{ printf "%.3f\n", $2 - $1 }'
  done
}

report() { # label, then the arguments of render
  local label=$1
  shift
  time_runs "$@" | sort -n | awk -v label="$label" \
    '{ t[NR] = $1 } END { printf "%-28s median %.3f s (%.3f to %.3f s, %d runs)\n", label, t[int((NR + 1) / 2)], t[1], t[NR], NR }'
}

report "frames only" --no-animation
report "frames, GIF and video"
echo "($(ls "$work/frames" | grep -c '^frame-') frames of the demo flight a run)"
