#!/usr/bin/env bash
# The window's language on a desktop: the first start follows the locale (English for LANG
# en_US.UTF-8, Chinese for C), the choice is kept in User.ini and later starts keep it whatever
# the locale says then; what the window shows (here the sustain value label) is in that language.
#   tests/e2e/interface_language.sh BIN_DIR
set -euo pipefail

source "$(dirname "$0")/x_session.bash" "$1"
show_diagnostics() {
    echo "--- program output:"; cat "$work/program.log" 2>/dev/null || true
    echo "--- state:"; cat "$work/state.txt" 2>/dev/null || true
}
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/xdg-data" \
    XDG_CONFIG_HOME="$work/xdg-config" TASTORIA_MIDI=record
mkdir -m 700 "$work/runtime"
unset LC_ALL LC_MESSAGES

first_window() { xdotool search --all --pid "$program_pid" --name '^Tastoria 4\.0 Deluxe 3'; }
first_activation_done() { grep -qxF "first-activation: done" "$work/state.txt"; }

# Starts the program in data folder $1 with LANG=$2, reads what its sustain label shows into
# $shown, and closes it with the close box.
start_with() {
    rm -f "$work/state.txt"
    TASTORIA_HOME="$work/$1" LANG="$2" TASTORIA_STATE_FILE="$work/state.txt" "$bin/tastoria" \
        >"$work/program.log" 2>&1 &
    program_pid=$!
    wait_for "the main window" first_window
    xdotool windowfocus --sync "$(first_window | head -1)"
    wait_for "the first activation" first_activation_done
    shown="$(sed -n 's/^延音: //p' "$work/state.txt" | tail -1)"
    "$bin/e2e-xclose" "$(first_window | head -1)"
    timeout 20 tail --pid="$program_pid" -f /dev/null || fail "the close box did not end the program"
    wait "$program_pid" || true
    program_pid=""
}
saved_language() { iconv -f GBK -t UTF-8 "$work/$1/User.ini" | tr -d '\r' | sed -n 's/^界面语言=//p'; }

start_with english en_US.UTF-8
[ "$shown" = "Off" ] || fail "an English desktop's first start shows '$shown', not 'Off'"
[ "$(saved_language english)" = "en" ] || fail "the first start kept '$(saved_language english)'"
start_with english zh_CN.UTF-8
[ "$shown" = "Off" ] || fail "a later start on a Chinese desktop shows '$shown': the choice was not kept"

start_with plain C
[ "$shown" = "关闭" ] || fail "the C locale's first start shows '$shown', not '关闭'"
[ "$(saved_language plain)" = "zh_CN" ] || fail "the first start kept '$(saved_language plain)'"

echo "interface language: all checks passed"
