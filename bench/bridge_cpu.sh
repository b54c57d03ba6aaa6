#!/usr/bin/env bash
# CPU of the gpsd bridge against the program it feeds, side by side at 1 Hz:
# tarnwheel-gps flies route B1 onto a pseudo-terminal at one fix a second, a
# real gpsd reads it, `tarnwheel-gps bridge --gpsd` passes it on to COM6, and
# the real program reads COM6 in its window under Xvfb, Start pressed. Over
# the same seconds the CPU of the bridge and of the program is counted (the
# scheduler's nanoseconds of all their threads) and their wakeups (context
# switches); the ratio bridge / program is printed per run, then as the
# median and range of all runs.
# Usage: bench/bridge_cpu.sh BUILD_DIR (with tarnwheel and tarnwheel-gps
# built). BRIDGE_CPU_RUNS=N runs (default 5), BRIDGE_CPU_SECONDS=S measured
# seconds a run (default 40), after BRIDGE_CPU_WARMUP=S seconds (default 8).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: bench/bridge_cpu.sh BUILD_DIR}
runs=${BRIDGE_CPU_RUNS:-5}
seconds=${BRIDGE_CPU_SECONDS:-40}
warmup=${BRIDGE_CPU_WARMUP:-8}
work=$PWD/$build/bridge-cpu
[ -x /usr/sbin/gpsd ] || { echo "gpsd is not installed (./run installs it)" >&2; exit 1; }

pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}
trap stop_all EXIT

wait_for() { # tries, command...
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Nanoseconds on a CPU and context switches of all threads of a process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { s += $2 } END { print s }'; }

Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp 3>"$work.display" >"$work.xvfb.log" 2>&1 &
xvfb=$!
wait_for 200 test -s "$work.display" || { cat "$work.xvfb.log"; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work.display")

one_run() { # run number; prints "ratio bridge_percent program_percent bridge_wakeups program_wakeups"
  local dir=$work/run-$1 port
  rm -rf "$dir"
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  cp data/sample/*.txt "$dir/"
  ln -s "$PWD/$build/bin/tarnwheel" "$dir/tarnwheel"
  printf 'Route\n%s\nNext wpt\n0\n' "${dir//\//\\}\\B1.txt" >"$dir/status.txt"

  "$build/bin/tarnwheel-gps" fly --dir "$dir" --route B1.txt --link "$dir/receiver" \
    --altitude 3500 --still 5 --quiet >"$dir/fly.log" 2>&1 &
  pids+=("$!")
  wait_for 100 test -L "$dir/receiver" || { cat "$dir/fly.log" >&2; return 1; }

  port=$((20000 + RANDOM % 20000))
  while listening "$port"; do port=$((20000 + RANDOM % 20000)); done
  /usr/sbin/gpsd -N -n -b -S "$port" -F "$dir/gpsd.sock" "$dir/receiver" >"$dir/gpsd.log" 2>&1 &
  pids+=("$!")
  wait_for 200 listening "$port" || { cat "$dir/gpsd.log" >&2; return 1; }

  "$build/bin/tarnwheel-gps" bridge --gpsd "127.0.0.1:$port" --link "$dir/COM6" --quiet \
    >"$dir/bridge.log" 2>&1 &
  local bridge=$!
  pids+=("$bridge")
  wait_for 200 test -L "$dir/COM6" || { cat "$dir/bridge.log" >&2; return 1; }

  XDG_RUNTIME_DIR="$dir/runtime" "$dir/tarnwheel" >"$dir/tarnwheel.log" 2>&1 &
  local program=$!
  pids+=("$program")
  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program" --name '^GPS Tarnwheel 1\.1$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local zoom=$((WIDTH / 240))
  # Start lies at (18, 75) of the client area, below the 26-pixel bar.
  xdotool mousemove --window "$window" $((18 * zoom + zoom / 2)) $(((26 + 75) * zoom + zoom / 2)) click 1

  sleep "$warmup"
  local bridge_before program_before bridge_switches program_switches started
  bridge_before=$(cpu_ns "$bridge")
  program_before=$(cpu_ns "$program")
  bridge_switches=$(switches "$bridge")
  program_switches=$(switches "$program")
  started=$(date +%s%N)
  sleep "$seconds"
  local bridge_ns=$(($(cpu_ns "$bridge") - bridge_before))
  local program_ns=$(($(cpu_ns "$program") - program_before))
  local bridge_wakeups=$(($(switches "$bridge") - bridge_switches))
  local program_wakeups=$(($(switches "$program") - program_switches))
  local elapsed_ns=$(($(date +%s%N) - started))
  kill -0 "$bridge" && kill -0 "$program" ||
    { cat "$dir/bridge.log" "$dir/tarnwheel.log" >&2; echo "the bridge or the program ended early" >&2; return 1; }
  stop_all
  awk -v b="$bridge_ns" -v p="$program_ns" -v e="$elapsed_ns" -v bw="$bridge_wakeups" \
    -v pw="$program_wakeups" 'BEGIN { printf "%.3f %.4f %.4f %.2f %.2f\n", b / p, b / e * 100, p / e * 100, bw / (e / 1e9), pw / (e / 1e9) }'
}

mkdir -p "$work"
results=()
for run in $(seq "$runs"); do
  one_run "$run" >"$work/result"
  result=$(cat "$work/result")
  results+=("$result")
  read -r ratio bridge_percent program_percent bridge_wakeups program_wakeups <<<"$result"
  echo "run $run: bridge $bridge_percent % of a core, $bridge_wakeups wakeups/s;" \
    "program $program_percent %, $program_wakeups wakeups/s; bridge / program = $ratio"
done
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true

printf '%s\n' "${results[@]}" | awk -v runs="$runs" -v seconds="$seconds" '
  function median(values, n,    sorted, i, j, t) {
    for (i = 1; i <= n; i++) sorted[i] = values[i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (sorted[j] < sorted[i]) { t = sorted[i]; sorted[i] = sorted[j]; sorted[j] = t }
    low = sorted[1]; high = sorted[n]
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  { ratio[NR] = $1; wakeups[NR] = $4 }
  END {
    m = median(wakeups, NR)
    printf "bridge wakeups per second: median %.2f (range %.2f to %.2f)\n", m, low, high
    m = median(ratio, NR)
    printf "ratio bridge / program CPU at 1 Hz = %.2f (range %.2f to %.2f, %d runs of %d s; aim at most 0.50): %s\n",
      m, low, high, runs, seconds, m <= 0.5 ? "met" : "NOT MET" }'
