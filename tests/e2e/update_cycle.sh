#!/usr/bin/env bash
# A program folder as the portable archive unpacks it, trusting a release key of the test's own,
# updated from a local tastoria-server as a user meets it: Tastoria offers the newer version at
# start, the user answers Yes, the archive and its signature arrive and are checked,
# tastoria-update checks them again, replaces what the update archive changes (also itself, a
# running program, which stays executable) and starts Tastoria again, whose data are as they
# were.
#   tests/e2e/update_cycle.sh BIN_DIR
set -euo pipefail

source "$(dirname "$0")/x_session.bash" "$1"
server_pid=""
restarted_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; [ -n "$restarted_pid" ] && kill "$restarted_pid" 2>/dev/null; cleanup' EXIT
show_diagnostics() {
    echo "--- program output:"; cat "$work/program.log" 2>/dev/null || true
    echo "--- server:"; cat "$work/server.err" 2>/dev/null || true
    echo "--- program folder:"; ls -la "$work/prog" "$work/prog/Update" 2>/dev/null || true
}

# The program folder, with a score in its data (the folder itself: it is portable and writable).
prog="$work/prog"
mkdir -p "$prog/vkb"
cp "$bin/tastoria" "$bin/tastoria-update" "$prog/"
cp -r "$bin/resources" "$prog/resources"
# The operator's key pair; the program folder trusts its public half.
minisign -G -W -p "$work/release.pub" -s "$work/release.key" >/dev/null
rm -rf "$prog/resources/release-keys"
mkdir -p "$prog/resources/release-keys"
cp "$work/release.pub" "$prog/resources/release-keys/"
printf 'qwe' >"$work/three.txt"
"$bin/tastoria-cli" build --text "$work/three.txt" -o "$prog/vkb/小星星.vkb" >/dev/null
score_sum="$(md5sum <"$prog/vkb/小星星.vkb")"
export TASTORIA_HOME="$prog" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/xdg-data" \
    XDG_CONFIG_HOME="$work/xdg-config" TASTORIA_MIDI=record
mkdir -m 700 "$work/runtime"

# The update archive changes one resource file and brings the updater anew.
mkdir -p "$work/stage/resources"
strip -o "$work/stage/tastoria-update" "$bin/tastoria-update"
{ cat "$bin/resources/links.ini"; printf '; updated\r\n'; } >"$work/stage/resources/links.ini"
cp -r "$prog/resources/release-keys" "$work/stage/resources/"
(cd "$work/stage" && zip -qr -X "$work/update.zip" .)
minisign -S -s "$work/release.key" -m "$work/update.zip" >/dev/null

"$bin/tastoria-server" init "$work/server" >/dev/null
"$bin/tastoria-server" publish "$work/server" --version "4.0.4 测试版" --number 1000.5 \
    --archive "$work/update.zip" --signature "$work/update.zip.minisig" >/dev/null
"$bin/tastoria-server" serve "$work/server" --port 0 >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
wait_for "the server" grep -q '=http://127.0.0.1:' "$work/server.out"
url="$(grep -o 'http://127.0.0.1:[0-9]*' "$work/server.out" | head -1)"
printf '[服务器]\r\n升级=%s\r\n' "$url" | iconv -f UTF-8 -t GBK >"$prog/User.ini"

TASTORIA_STATE_FILE="$work/state.txt" "$prog/tastoria" >"$work/program.log" 2>&1 &
program_pid=$!

# Answers a message box by its caption with Return, which presses its default button (Yes). The
# key goes to the box by the focus given to it; should the box still stand 10 s later (the key
# came before the box could take it), it is given the focus and the key again.
box_shown() { xdotool search --onlyvisible --name "^$1\$"; }
box_gone() { ! xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -qxF "$2"; }
answer() {
    wait_for "the box $1" box_shown "$1"
    local box
    box="$(box_shown "$1" | head -1)"
    for _ in 1 2 3; do
        xdotool windowfocus --sync "$box" 2>/dev/null || true
        xdotool key Return
        local deadline=$(( SECONDS + 10 ))
        while [ "$SECONDS" -lt "$deadline" ]; do
            box_gone "$1" "$box" && return 0
            sleep 0.05
        done
    done
    fail "the box $1 was not answered"
}
answer "询问"
answer "Tastoria软件"

code=0
timeout 90 tail --pid="$program_pid" -f /dev/null || fail "Tastoria did not end for the update"
wait "$program_pid" || code=$?
program_pid=""
[ "$code" -eq 0 ] || fail "Tastoria ended with $code for the update"
rm -f "$work/state.txt"

restarted() { xdotool search --name '^Tastoria 4\.0 Deluxe 3' >/dev/null; }
wait_for "Tastoria started again" restarted
restarted_pid="$(xdotool getwindowpid "$(xdotool search --name '^Tastoria 4\.0 Deluxe 3' | head -1)")"
wait_for "the restarted Tastoria's first activation" grep -qxF "first-activation: done" "$work/state.txt"

grep -q '; updated' "$prog/resources/links.ini" || fail "the changed file was not replaced"
cmp -s "$work/stage/tastoria-update" "$prog/tastoria-update" || fail "the updater was not replaced"
[ -x "$prog/tastoria-update" ] || fail "the replaced updater is not executable"
iconv -f GBK -t UTF-8 "$prog/User.ini" | grep -qx $'升级替换=\r' || fail "no settings mark"
[ -s "$prog/Update/temp.zip" ] && [ -s "$prog/Update.ini" ] || fail "archive or page not kept"
cmp -s "$work/update.zip.minisig" "$prog/Update/temp.zip.minisig" || fail "signature not kept"
[ "$(md5sum <"$prog/vkb/小星星.vkb")" = "$score_sum" ] || fail "the score in the data changed"
ls -A "$prog" | grep -q '^\.tastoria-update-' && fail "a temporary file was left behind"

echo "update cycle: all checks passed"
