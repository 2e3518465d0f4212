# Shared by the packaging tests (sourced, not run): a private work folder removed at exit, a
# failure message, and starting the window program offscreen until its first activation.
work="$(mktemp -d)"
program_pid=""
trap '[ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The programs' home is a folder of the test's: nothing of the user's is read or written.
export HOME="$work/home" XDG_DATA_HOME="" XDG_CONFIG_HOME="$work/home/.config"
unset TASTORIA_HOME
mkdir -p "$HOME"

# Starts PROGRAM offscreen, waits up to 30 s for its first activation, then ends it.
start_until_first_activation() {
    local program="$1" state="$work/state.txt"
    rm -f "$state"
    QT_QPA_PLATFORM=offscreen TASTORIA_STATE_FILE="$state" "$program" >"$work/program.log" 2>&1 &
    program_pid=$!
    for _ in $(seq 600); do
        grep -qxF "first-activation: done" "$state" 2>/dev/null && break
        kill -0 "$program_pid" 2>/dev/null || { cat "$work/program.log"; fail "$program ended"; }
        sleep 0.05
    done
    grep -qxF "first-activation: done" "$state" 2>/dev/null || fail "no first activation in 30 s"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}
