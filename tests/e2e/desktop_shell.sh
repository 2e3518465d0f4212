#!/usr/bin/env bash
# The real program on a real X server without a system tray, as a desktop user meets it: later
# starts hand over to the running instance and end, a handed-over score opens and plays there,
# one window stays, the close box ends the program (there is no tray to hide in) with exit code 0,
# and an instance that crashed leaves a socket behind that the next start takes over.
#   tests/e2e/desktop_shell.sh BIN_DIR
set -euo pipefail

source "$(dirname "$0")/x_session.bash" "$1"
show_diagnostics() {
    echo "--- program output:"; cat "$work/program.log" 2>/dev/null || true
}
export TASTORIA_HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_DATA_HOME="$work/xdg-data" XDG_CONFIG_HOME="$work/xdg-config" TASTORIA_MIDI=record
mkdir -m 700 "$work/runtime"

# The caption gains " - [ name ]" once a score is open.
main_windows() { xdotool search --onlyvisible --name '^Tastoria 4\.0 Deluxe 3' 2>/dev/null | wc -l; }
# The main window of the first instance now running (a window of an ended one may linger a
# moment on the server).
first_window() { xdotool search --all --pid "$program_pid" --name '^Tastoria 4\.0 Deluxe 3'; }
first_activation_done() { grep -qxF "first-activation: done" "$work/state.txt"; }

# Starts the first instance and waits for its first activation.
start_first() {
    rm -f "$work/state.txt"
    rm -f "$work/midi.log"
    TASTORIA_STATE_FILE="$work/state.txt" TASTORIA_MIDI_LOG="$work/midi.log" "$bin/tastoria" \
        >"$work/program.log" 2>&1 &
    program_pid=$!
    wait_for "the main window" first_window
    xdotool windowfocus --sync "$(first_window | head -1)"
    wait_for "the first activation" first_activation_done
}

# A later start must end by itself, with exit code 0, leaving the one window of the first.
later_start() {
    local code=0
    (cd "$work" && timeout 60 "$bin/tastoria" "$@" >>"$work/later.log" 2>&1) || code=$?
    [ "$code" -eq 0 ] || fail "a later start with '$*' ended with $code"
    kill -0 "$program_pid" 2>/dev/null || fail "the first instance has gone"
    [ "$(main_windows)" -eq 1 ] || fail "$(main_windows) main windows after a later start"
}

# A score of three notes, Q W E: 64, 74 and 43 in the default key map, struck at velocity 127.
mkdir -p "$work/my scores"
printf 'qwe' >"$work/three.txt"
"$bin/tastoria-cli" build --text "$work/three.txt" -o "$work/my scores/小星星 2.VKB" >/dev/null
plays_the_score() { grep -q ' 007F4090$' "$work/midi.log" && grep -q ' 007F2B90$' "$work/midi.log"; }
captioned() { xdotool search --all --pid "$program_pid" --name "\\[ $1 \\]\$" >/dev/null; }

start_first
later_start "my scores/小星星 2.VKB"
wait_for "the handed-over score to play" plays_the_score
wait_for "the score's name in the caption" captioned "小星星 2"
later_start "$work/notes.txt"
later_start

# The close box: no tray here, so it ends the program, which exits with 0.
"$bin/e2e-xclose" "$(first_window | head -1)"
code=0
timeout 60 tail --pid="$program_pid" -f /dev/null || fail "the close box did not end the program"
wait "$program_pid" || code=$?
program_pid=""
[ "$code" -eq 0 ] || fail "the program ended with $code after the close box"

# A crash leaves the socket behind; the next start takes it over and serves later starts.
start_first
socket="$(ls "$work/runtime"/*.sock)"
kill -9 "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
[ -S "$socket" ] || fail "the crashed instance left no socket to take over"
start_first
cp "$work/my scores/小星星 2.VKB" "$work/again.vkb"
later_start "$work/again.vkb"
wait_for "the score handed to the instance that took over" plays_the_score

echo "desktop shell: all checks passed"
