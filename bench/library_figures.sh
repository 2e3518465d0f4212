#!/usr/bin/env bash
# Figures of the score library through whole programs, one figure a line:
#   cli_library_ms_1000 / cli_library_ms_10000   tastoria-cli library on a data directory whose
#                                                vkb/ holds that many scores of about 10 KB each,
#                                                warm cache, median of RUNS
#   startup_ms_empty_median                      process start to first activation finished
#                                                (offscreen, recording MIDI), empty vkb/
#   startup_ms_1000_scores_median                the same with 1,000 scores in vkb/ (the listing
#                                                runs on its worker after the activation)
# Usage: bench/library_figures.sh [BIN_DIR]   (default build/bin)
# Environment: RUNS (default 7).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(realpath "${1:-build/bin}")"
runs="${RUNS:-7}"

work="$(mktemp -d)"
chmod 700 "$work"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 1' INT TERM

now_ns() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A data directory at $1 whose vkb/ holds $2 copies of a score of about 10 KB, each with a name
# of its own (the listing reads, deciphers and checks every one).
make_home() {
    mkdir -p "$1/vkb"
    head -c 350 /dev/urandom | base64 -w 60 | tr '+/' 'qw' >"$work/score.txt"
    TASTORIA_HOME="$work/build-home" "$bin/tastoria-cli" build --text "$work/score.txt" \
        --author bench --category 普通单音 -o "$work/score.vkb" >/dev/null
    for i in $(seq "$2"); do cp "$work/score.vkb" "$1/vkb/score$i.vkb"; done
}

cli_ms() {
    local start
    TASTORIA_HOME="$1" "$bin/tastoria-cli" library >/dev/null # warms the cache
    local times=()
    for _ in $(seq "$runs"); do
        start="$(now_ns)"
        TASTORIA_HOME="$1" "$bin/tastoria-cli" library >/dev/null
        times+=($(( ($(now_ns) - start) / 1000000 )))
    done
    median "${times[@]}"
}

# Milliseconds from the start of tastoria on the data directory $1 to its first activation.
startup_ms() {
    local state="$work/state.txt" start pid
    rm -f "$state"
    start="$(now_ns)"
    TASTORIA_HOME="$1" XDG_RUNTIME_DIR="$work" XDG_DATA_HOME="$work/xdg-data" \
        XDG_CONFIG_HOME="$work/xdg-config" TASTORIA_MIDI=record QT_QPA_PLATFORM=offscreen \
        TASTORIA_STATE_FILE="$state" "$bin/tastoria" >/dev/null 2>&1 &
    pid=$!
    until grep -qxF "first-activation: done" "$state" 2>/dev/null; do sleep 0.001; done
    echo $(( ($(now_ns) - start) / 1000000 ))
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

startup_median() {
    startup_ms "$1" >/dev/null # the desktop's file type registered once, the cache warm
    local times=()
    for _ in $(seq "$runs"); do times+=("$(startup_ms "$1")"); done
    median "${times[@]}"
}

make_home "$work/home1000" 1000
make_home "$work/home10000" 10000
mkdir -p "$work/empty/vkb"
echo "cli_library_ms_1000 $(cli_ms "$work/home1000")"
echo "cli_library_ms_10000 $(cli_ms "$work/home10000")"
echo "startup_ms_empty_median $(startup_median "$work/empty")"
echo "startup_ms_1000_scores_median $(startup_median "$work/home1000")"
