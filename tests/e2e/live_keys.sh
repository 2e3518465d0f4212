#!/usr/bin/env bash
# The real program on a real X server: exact key events typed through XTest reach the live
# keyboard, which sounds notes (read back from the MIDI log) and lights keys and captions (read
# back from the state file the program writes when asked to).
#   tests/e2e/live_keys.sh BIN_DIR
set -euo pipefail

source "$(dirname "$0")/x_session.bash" "$1"
show_diagnostics() {
    echo "--- state file:"; cat "$work/state.txt" 2>/dev/null || true
    echo "--- MIDI log:"; cat "$work/midi.log" 2>/dev/null || true
    echo "--- program output:"; cat "$work/program.log" 2>/dev/null || true
}

state_has() { grep -qxF "$1" "$work/state.txt"; }
log_has() { cut -d' ' -f2 "$work/midi.log" | grep -qxF "$1"; }
expect_state() { wait_for "state line '$1'" state_has "$1"; }
expect_message() { wait_for "MIDI message $1" log_has "$1"; }

TASTORIA_HOME="$work/home" XDG_RUNTIME_DIR="$work" XDG_DATA_HOME="$work/xdg-data" \
    XDG_CONFIG_HOME="$work/xdg-config" TASTORIA_MIDI=record \
    TASTORIA_MIDI_LOG="$work/midi.log" TASTORIA_STATE_FILE="$work/state.txt" \
    "$bin/tastoria" >"$work/program.log" 2>&1 &
program_pid=$!

# No window manager runs here, so the window is given the focus by hand.
wait_for "the main window" xdotool search --name '^Tastoria 4\.0 Deluxe 3$'
window="$(xdotool search --name '^Tastoria 4\.0 Deluxe 3$' | head -1)"
xdotool windowfocus --sync "$window"
expect_state "first-activation: done"
expect_state "标签8: 80"

keys() { "$bin/e2e-xkeys" "$@"; }
# X11 keycodes: A 38, Tab 23, left Shift 50, right Ctrl 105.

# A held: its label and strip key light; note 36 at the base velocity 203, sent as 127.
keys down:38
expect_message 007F2490
expect_state "lit-labels: 按键65"
expect_state "lit-strip: 36"
keys up:38
expect_message 007F2480
expect_state "lit-labels: "

# Left Shift is the left pedal: the velocity halves to 101 while it is held.
keys down:50 wait:30 down:38 wait:30 up:38
expect_message 00652490
expect_state "踏板: 左踏板"
keys up:50
expect_state "踏板: 无操作"

# Tab is heard although it moves the focus: note 81.
keys down:23 wait:30 up:23
expect_message 007F5190

# Right Ctrl steps the transposition up: A now plays 37.
keys down:105 up:105 wait:30 down:38 wait:30 up:38
expect_state "标签6: C#"
expect_message 007F2590
expect_message 007F2580 # all sent, before the log is counted below

# The mouse, through real X pointer events. The menu bar sits above the 600 × 458 client area,
# whose places are the design's: the strip at 3,252, the keyboard picture at 2,323.
client_top=$(( $(xdotool getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p') - 458 ))
at() { echo "mousemove --window $window $1 $(( client_top + $2 ))"; }
sent_since() { tail -n +"$(( $1 + 1 ))" "$work/midi.log" | cut -d' ' -f2 | tr '\n' ' '; }
sent_since_is() { test "$(sent_since "$1")" = "$2"; }

# Dragging along the white keys from C4 to E4 (key i at -12 + 11 i, C4 is i = 24) plays 60,
# 62 and 64 in turn, each stopping as the next starts; the strip ignores the transposition.
before="$(wc -l < "$work/midi.log")"
drag=($(at 261 307) mousedown 1)
for x in $(seq 263 2 283); do drag+=($(at "$x" 307) sleep 0.02); done
xdotool "${drag[@]}" mouseup 1
wait_for "the strip drag C4-E4" sent_since_is "$before" \
    "007F3C90 007F3C80 007F3E90 007F3E80 007F4090 007F4080 "

# A pressed on the picture sounds (at the transposition: 37) until the button is released,
# although the cursor has moved onto the Esc label meanwhile.
before="$(wc -l < "$work/midi.log")"
xdotool $(at 49 392) mousedown 1 $(at 14 334)
expect_state "lit-labels: 按键65"
xdotool mouseup 1
wait_for "the picture's A" sent_since_is "$before" "007F2590 007F2580 "
expect_state "lit-labels: "

# Leaving the window releases the key still held down.
keys down:38
expect_state "lit-labels: 按键65"
releases() { grep -c ' 007F2580$' "$work/midi.log" || true; }
more_releases_than() { test "$(releases)" -gt "$1"; }
before="$(releases)"
keys focus:none
wait_for "the release of A" more_releases_than "$before"
expect_state "lit-labels: "
keys up:38

# Every line of the log is "<ms since open> <8 hex digits>".
if grep -vqE '^[0-9]+ [0-9A-F]{8}$' "$work/midi.log"; then
    fail "a MIDI log line is not in the log format"
fi
echo "live keys: all checks passed"
