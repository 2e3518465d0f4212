#!/usr/bin/env bash
# The single-instance hand-off, timed on whole programs, one figure a line:
#   handoff_ms_median / handoff_ms_max   a later start with a score argument: from its process
#                                        start until it has the running instance's
#                                        acknowledgement and has ended, over RUNS starts
#   bring_forward_ms_median              the same without an argument (only the window forward)
# Both programs run offscreen with a recording MIDI backend.
# Usage: bench/handoff_figures.sh [BIN_DIR]   (default build/bin). Environment: RUNS (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(realpath "${1:-build/bin}")"
runs="${RUNS:-20}"

work="$(mktemp -d)"
chmod 700 "$work"
first=""
cleanup() {
    [ -n "$first" ] && kill "$first" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export TASTORIA_HOME="$work/home" XDG_RUNTIME_DIR="$work" XDG_DATA_HOME="$work/xdg-data" \
    XDG_CONFIG_HOME="$work/xdg-config" TASTORIA_MIDI=record QT_QPA_PLATFORM=offscreen

TASTORIA_STATE_FILE="$work/state.txt" "$bin/tastoria" >/dev/null 2>&1 &
first=$!
until grep -qxF "first-activation: done" "$work/state.txt" 2>/dev/null; do sleep 0.01; done

now_ns() { date +%s%N; }

# Prints the median and the maximum of the milliseconds of RUNS later starts with arguments "$@".
time_later_starts() {
    local times=() start
    for _ in $(seq "$runs"); do
        start="$(now_ns)"
        "$bin/tastoria" "$@" >/dev/null 2>&1 || { echo "a later start failed" >&2; exit 1; }
        times+=($(( ($(now_ns) - start) / 1000000 )))
    done
    local sorted=($(printf '%s\n' "${times[@]}" | sort -n))
    echo "${sorted[$(( runs / 2 ))]} ${sorted[$(( runs - 1 ))]}"
}

read -r median max < <(time_later_starts "$work/my scores/小星星 2.VKB")
echo "handoff_ms_median $median"
echo "handoff_ms_max $max"
read -r median _ < <(time_later_starts)
echo "bring_forward_ms_median $median"
kill -0 "$first" || { echo "the running instance has gone" >&2; exit 1; }
