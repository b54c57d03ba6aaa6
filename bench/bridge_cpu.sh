#!/usr/bin/env bash
# CPU of the gpsd bridge against the program it feeds, side by side at 1 Hz:
# tarnwheel-gps flies route B1 onto a pseudo-terminal at one fix a second, a
# real gpsd reads it, `tarnwheel-gps bridge --gpsd` passes it on to COM6, and
# the real program reads COM6 in its window under Xvfb, Start pressed. Over
# the same seconds the CPU of the bridge and of the program is counted (the
# scheduler's nanoseconds of all their threads) and their wakeups (voluntary
# context switches); the ratio bridge / program is printed per run, then as the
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

. bench/bench_lib.sh
trap 'stop_pids; stop_xvfb' EXIT
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start_xvfb "$work"

one_run() { # run number; prints "ratio bridge_percent program_percent bridge_wakeups program_wakeups"
  local dir=$work/run-$1 port
  rm -rf "$dir"
  make_program_dir "$dir" "$build"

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
  press_start "$program"

  sleep "$warmup"
  local bridge_before program_before bridge_wakeups_before program_wakeups_before started
  bridge_before=$(process_ns "$bridge")
  program_before=$(process_ns "$program")
  bridge_wakeups_before=$(process_wakeups "$bridge")
  program_wakeups_before=$(process_wakeups "$program")
  started=$(date +%s%N)
  sleep "$seconds"
  local bridge_ns=$(($(process_ns "$bridge") - bridge_before))
  local program_ns=$(($(process_ns "$program") - program_before))
  local bridge_wakeups=$(($(process_wakeups "$bridge") - bridge_wakeups_before))
  local program_wakeups=$(($(process_wakeups "$program") - program_wakeups_before))
  local elapsed_ns=$(($(date +%s%N) - started))
  kill -0 "$bridge" && kill -0 "$program" ||
    { cat "$dir/bridge.log" "$dir/tarnwheel.log" >&2; echo "the bridge or the program ended early" >&2; return 1; }
  stop_pids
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
stop_xvfb

printf '%s\n' "${results[@]}" >"$work/results"
echo "bridge wakeups per second: median $(awk '{ print $4 }' "$work/results" | summary)"
ratio=$(awk '{ print $1 }' "$work/results" | median)
echo "ratio bridge / program CPU at 1 Hz = $(awk '{ print $1 }' "$work/results" | summary)" \
  "($runs runs of $seconds s; aim at most 0.50): $(judged "$ratio" 0.5)"
