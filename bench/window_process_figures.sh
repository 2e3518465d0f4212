#!/usr/bin/env bash
# Whole-program figures of the main window, one figure a line:
#   startup_ms_first_start              process start to first activation finished (offscreen,
#                                       recording MIDI backend) on a desktop that has never seen
#                                       Tastoria: the score-file type is registered on the way
#   startup_ms_median / startup_ms_max  the same with the type registered, over RUNS starts
#   (every start with an empty data directory)
#   idle_cpu_percent_offscreen          CPU time of the idle, active main window over IDLE_S,
#                                       once the start-up notice has gone (all threads)
#   idle_cpu_percent_xvfb               the same on an X server (Xvfb), the window focused
# Usage: bench/window_process_figures.sh [BIN_DIR]   (default build/bin)
# Environment: RUNS (default 10), IDLE_S (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(realpath "${1:-build/bin}")"
runs="${RUNS:-10}"
idle_s="${IDLE_S:-30}"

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

# Starts tastoria with its state file at $1 and an empty data directory; prints its pid. The
# desktop folders (file type, desktop entry) are kept from one start to the next.
launch() {
    rm -rf "$work/home" "$1"
    TASTORIA_HOME="$work/home" XDG_RUNTIME_DIR="$work" XDG_DATA_HOME="$work/xdg-data" \
        XDG_CONFIG_HOME="$work/xdg-config" TASTORIA_MIDI=record \
        TASTORIA_STATE_FILE="$1" "$bin/tastoria" >/dev/null 2>&1 &
    echo $!
}

wait_for_first_activation() {
    until grep -qxF "first-activation: done" "$1" 2>/dev/null; do sleep 0.001; done
}

# Ends a program started by launch and waits until it is gone: a start while it still ends would
# find it running.
stop_program() {
    kill "$1" 2>/dev/null || true
    # Gone, or a zombie (its files, and so its instance lock, are released then).
    while [ -e "/proc/$1" ] && [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" != Z ]; do
        sleep 0.01
    done
}

# Processor time of every thread of a process in nanoseconds (the scheduler's own count, finer
# than the 10 ms ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d\n", sum }'; }

# Prints the milliseconds from one start to its first activation finished.
start_once() {
    local start pid
    start="$(now_ns)"
    pid="$(QT_QPA_PLATFORM=offscreen launch "$work/state.txt")"
    wait_for_first_activation "$work/state.txt"
    echo $(( ($(now_ns) - start) / 1000000 ))
    stop_program "$pid"
}
echo "startup_ms_first_start $(start_once)"

startups=()
for _ in $(seq "$runs"); do
    startups+=("$(start_once)")
done
sorted=($(printf '%s\n' "${startups[@]}" | sort -n))
echo "startup_ms_median ${sorted[$(( runs / 2 ))]}"
echo "startup_ms_max ${sorted[$(( runs - 1 ))]}"

# Idle means after the start-up notice has faded (it shows for 4.5 s, then fades), with only the
# one-second clock and load readout left running.
idle_percent() {
    local pid="$1" before after
    sleep 6
    before="$(cpu_ns "$pid")"
    sleep "$idle_s"
    after="$(cpu_ns "$pid")"
    awk -v t="$(( after - before ))" -v s="$idle_s" 'BEGIN { printf "%.3f\n", 100 * t / 1e9 / s }'
}

pid="$(QT_QPA_PLATFORM=offscreen launch "$work/state.txt")"
pids+=("$pid")
wait_for_first_activation "$work/state.txt"
echo "idle_cpu_percent_offscreen $(idle_percent "$pid")"
stop_program "$pid"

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
