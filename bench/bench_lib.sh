# Shell pieces shared by the benchmarks that run the real program in its
# window (sourced, not run): the processes they start, what those cost,
# Xvfb, a program directory with the sample data, and the median of runs.

# Every process a benchmark starts goes into pids; stop_pids ends them all
# (and is the EXIT trap, so that a failing run leaves nothing behind).
pids=()
stop_pids() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}

# Tries a command every 50 ms until it succeeds: wait_for TRIES COMMAND...
wait_for() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# Nanoseconds on a CPU and wakeups (voluntary context switches) of all of a
# process's threads.
process_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }
process_wakeups() {
  cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }'
}

# Starts Xvfb with its files beside PREFIX, exports its DISPLAY and sets
# xvfb to its pid (not in pids: it outlives the runs). stop_xvfb ends it.
xvfb=
start_xvfb() { # PREFIX
  Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp 3>"$1.display" >"$1.xvfb.log" 2>&1 &
  xvfb=$!
  wait_for 200 test -s "$1.display" || { cat "$1.xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n 1 "$1.display")
}
stop_xvfb() {
  [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
  xvfb=
}

# A program directory DIR with the sample data, route B1 remembered, a
# private runtime directory and the program linked in from BUILD.
make_program_dir() { # DIR BUILD
  mkdir -p "$1/runtime"
  chmod 700 "$1/runtime"
  cp data/sample/*.txt "$1/"
  ln -s "$PWD/$2/bin/tarnwheel" "$1/tarnwheel"
  printf 'Route\n%s\nNext wpt\n0\n' "${1//\//\\}\\B1.txt" >"$1/status.txt"
}

# Waits for the window of the program PID and presses its Start button;
# sets zoom to the window's zoom.
press_start() { # PID
  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$1" --name '^GPS Tarnwheel 1\.1$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  zoom=$((WIDTH / 240))
  # Start lies at (18, 75) of the client area, below the 26-pixel bar.
  xdotool mousemove --window "$window" $((18 * zoom + zoom / 2)) $(((26 + 75) * zoom + zoom / 2)) click 1
}

# The median, lowest and highest of a column of numbers; summary prints
# them as "M (range LOW to HIGH)", median the median alone.
median_range() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }'
}
summary() { median_range | awk '{ printf "%.2f (range %.2f to %.2f)", $1, $2, $3 }'; }
median() { median_range | awk '{ print $1 }'; }
# "met" when VALUE is at most AIM.
judged() { # VALUE AIM
  awk -v v="$1" -v a="$2" 'BEGIN { print v <= a ? "met" : "NOT MET" }'
}
