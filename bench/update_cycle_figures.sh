#!/usr/bin/env bash
# The update cycle end to end, one figure a line: a program folder as the portable archive
# unpacks it, on an X server (Xvfb), updated from a local tastoria-server by a 20 MB update
# archive (the stripped updater, the resources and 19.5 MB of random bytes, which do not
# compress) signed by a key the folder trusts (checked by the program before it hands over and
# by the updater before it changes anything), the message boxes answered as soon as they show:
#   update_cycle_ms     from Yes to the restarted program's first activation (median of RUNS)
#   download_ms         of which from Yes to the completion box
#   restart_ms          of which from the completion box answered to the first activation,
#                       holding the updater's pauses of 1000 + 100 ms
# Usage: bench/update_cycle_figures.sh [BIN_DIR]   (default build/bin)
# Environment: RUNS (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/e2e/x_session.bash "${1:-build/bin}"
runs="${RUNS:-3}"
server_pid=""
restarted_pid=""
show_diagnostics() { tail -n 20 "$work"/program*.log; }
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; [ -n "$restarted_pid" ] && kill "$restarted_pid" 2>/dev/null; cleanup' EXIT

now_ns() { date +%s%N; }
ms_between() { echo $(( ($2 - $1) / 1000000 )); }

mkdir -p "$work/stage/resources"
strip -o "$work/stage/tastoria-update" "$bin/tastoria-update"
cp -r "$bin/resources/." "$work/stage/resources/"
minisign -G -W -p "$work/release.pub" -s "$work/release.key" >/dev/null
rm -rf "$work/stage/resources/release-keys"
mkdir -p "$work/stage/resources/release-keys"
cp "$work/release.pub" "$work/stage/resources/release-keys/"
head -c $((39 * 512 * 1024)) /dev/urandom >"$work/stage/resources/filler.bin"
(cd "$work/stage" && zip -qr -X "$work/update.zip" .)
minisign -S -s "$work/release.key" -m "$work/update.zip" >/dev/null
"$bin/tastoria-server" init "$work/server" >/dev/null
"$bin/tastoria-server" publish "$work/server" --version 4.0.4 --number 1000.5 \
    --archive "$work/update.zip" --signature "$work/update.zip.minisig" >/dev/null
"$bin/tastoria-server" serve "$work/server" --port 0 >"$work/server.out" 2>/dev/null &
server_pid=$!
wait_for "the server" grep -q '=http://127.0.0.1:' "$work/server.out"
url="$(grep -o 'http://127.0.0.1:[0-9]*' "$work/server.out" | head -1)"
echo "archive_bytes $(stat -c %s "$work/update.zip")"

box_shown() { xdotool search --onlyvisible --name "^$1\$"; }
# Polls more often than wait_for, for the figures; 30 s at most.
wait_box() {
    for _ in $(seq 6000); do
        box_shown "$1" >/dev/null 2>&1 && return 0
        sleep 0.005
    done
    fail "no box $1"
}
press_return() {
    xdotool windowfocus --sync "$(box_shown "$1" | head -1)"
    xdotool key Return
}

cycles=(); downloads=(); restarts=()
for run in $(seq "$runs"); do
    prog="$work/prog$run"
    mkdir -p "$prog"
    cp "$bin/tastoria" "$bin/tastoria-update" "$prog/"
    cp -r "$bin/resources" "$prog/resources"
    rm -rf "$prog/resources/release-keys"
    cp -r "$work/stage/resources/release-keys" "$prog/resources/"
    printf '[服务器]\r\n升级=%s\r\n' "$url" | iconv -f UTF-8 -t GBK >"$prog/User.ini"
    mkdir -m 700 "$work/runtime$run"
    TASTORIA_HOME="$prog" XDG_RUNTIME_DIR="$work/runtime$run" XDG_DATA_HOME="$work/xdg-data" \
        XDG_CONFIG_HOME="$work/xdg-config" TASTORIA_MIDI=record \
        TASTORIA_STATE_FILE="$work/state$run.txt" "$prog/tastoria" >"$work/program$run.log" 2>&1 &
    program_pid=$!
    wait_box "询问"
    yes_ns="$(now_ns)"
    press_return "询问"
    wait_box "Tastoria软件"
    box_ns="$(now_ns)"
    press_return "Tastoria软件"
    answered_ns="$(now_ns)"
    # The restarted program starts a second after the first has ended: its state file is new.
    wait "$program_pid" || true
    program_pid=""
    rm -f "$work/state$run.txt"
    for _ in $(seq 6000); do
        grep -qxF "first-activation: done" "$work/state$run.txt" 2>/dev/null && break
        sleep 0.005
    done
    done_ns="$(now_ns)"
    restarted_pid="$(xdotool getwindowpid "$(xdotool search --name '^Tastoria 4\.0 Deluxe 3' | head -1)")"
    cycles+=("$(ms_between "$yes_ns" "$done_ns")")
    downloads+=("$(ms_between "$yes_ns" "$box_ns")")
    restarts+=("$(ms_between "$answered_ns" "$done_ns")")
    cmp -s "$work/stage/resources/filler.bin" "$prog/resources/filler.bin" || fail "not updated"
    kill "$restarted_pid"
    while [ -e "/proc/$restarted_pid" ]; do sleep 0.01; done
    restarted_pid=""
done

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
echo "update_cycle_ms $(median "${cycles[@]}")   (runs: ${cycles[*]})"
echo "download_ms $(median "${downloads[@]}")   (runs: ${downloads[*]})"
echo "restart_ms $(median "${restarts[@]}")   (runs: ${restarts[*]})"
