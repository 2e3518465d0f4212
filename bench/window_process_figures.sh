#!/usr/bin/env bash
# Whole-program figures of the main window, one figure a line:
#   startup_ms_median / startup_ms_max  process start to first activation finished (offscreen,
#                                       recording MIDI backend), over RUNS starts
#   idle_cpu_percent_offscreen          CPU time of the idle, active main window over IDLE_S
#   idle_cpu_percent_xvfb               the same on an X server (Xvfb), the window focused
# Usage: bench/window_process_figures.sh [BIN_DIR]   (default build/bin)
# Environment: RUNS (default 10), IDLE_S (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(realpath "${1:-build/bin}")"
runs="${RUNS:-10}"
idle_s="${IDLE_S:-30}"
ticks_per_s="$(getconf CLK_TCK)"

work="$(mktemp -d)"
chmod 700 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

now_ns() { date +%s%N; }

# Starts tastoria with its state file at $1; prints its pid.
launch() {
    rm -rf "$work/home" "$1"
    TASTORIA_HOME="$work/home" XDG_RUNTIME_DIR="$work" TASTORIA_MIDI=record \
        TASTORIA_STATE_FILE="$1" "$bin/tastoria" >/dev/null 2>&1 &
    echo $!
}

wait_for_first_activation() {
    until grep -qxF "first-activation: done" "$1" 2>/dev/null; do sleep 0.001; done
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

startups=()
for _ in $(seq "$runs"); do
    start="$(now_ns)"
    pid="$(QT_QPA_PLATFORM=offscreen launch "$work/state.txt")"
    pids+=("$pid")
    wait_for_first_activation "$work/state.txt"
    startups+=($(( ($(now_ns) - start) / 1000000 )))
    kill "$pid"; wait "$pid" 2>/dev/null || true
done
sorted=($(printf '%s\n' "${startups[@]}" | sort -n))
echo "startup_ms_median ${sorted[$(( runs / 2 ))]}"
echo "startup_ms_max ${sorted[$(( runs - 1 ))]}"

idle_percent() {
    local pid="$1" before after
    sleep 1 # let the start settle
    before="$(cpu_ticks "$pid")"
    sleep "$idle_s"
    after="$(cpu_ticks "$pid")"
    awk -v t="$(( after - before ))" -v hz="$ticks_per_s" -v s="$idle_s" \
        'BEGIN { printf "%.3f\n", 100 * t / hz / s }'
}

pid="$(QT_QPA_PLATFORM=offscreen launch "$work/state.txt")"
pids+=("$pid")
wait_for_first_activation "$work/state.txt"
echo "idle_cpu_percent_offscreen $(idle_percent "$pid")"
kill "$pid"; wait "$pid" 2>/dev/null || true

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    pids+=($!)
    until [ -s "$work/display" ]; do sleep 0.05; done
    export DISPLAY=":$(cat "$work/display")"
    pid="$(QT_QPA_PLATFORM=xcb launch "$work/state.txt")"
    pids+=("$pid")
    until xdotool search --name '^Tastoria 4\.0 Deluxe 3$' >/dev/null 2>&1; do sleep 0.05; done
    xdotool windowfocus --sync "$(xdotool search --name '^Tastoria 4\.0 Deluxe 3$' | head -1)"
    wait_for_first_activation "$work/state.txt"
    echo "idle_cpu_percent_xvfb $(idle_percent "$pid")"
fi
