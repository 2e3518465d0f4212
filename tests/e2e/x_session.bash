# Shared by the end-to-end scripts (sourced, not run): a private work folder, a private X server
# (Xvfb) for the program, cleanup of both at exit, and waiting with a bound.
#   source x_session.bash BIN_DIR      sets bin, work, DISPLAY; the script sets program_pid
# A script may define show_diagnostics to print what it knows when a check fails.

bin="$(realpath "$1")"
# The scripts read the window's Chinese texts: a desktop locale that is not English keeps the
# window in Chinese at its first start, whatever the machine running the tests speaks.
unset LC_ALL LC_MESSAGES
export LANG=C.UTF-8
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh)"; exit 1; }
done

work="$(mktemp -d)"
chmod 700 "$work"
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if declare -F show_diagnostics >/dev/null; then show_diagnostics; fi
    exit 1
}

# Waits up to 30 s for a command to succeed.
wait_for() {
    local what="$1"; shift
    for _ in $(seq 600); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    fail "timed out waiting for $what"
}

# A display number no one uses, chosen by the server itself.
# Two servers started at the same moment may both take the same display number, and one of them
# then loses it under the program: starts are taken one at a time, and one that does not answer
# on its display is replaced.
exec 9>"${TMPDIR:-/tmp}/tastoria-e2e-xvfb.lock"
flock 9
for attempt in 1 2 3 4 5; do
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for "the X server" test -s "$work/display"
    export DISPLAY=":$(cat "$work/display")"
    if kill -0 "$xvfb_pid" 2>/dev/null && xdotool getdisplaygeometry >/dev/null 2>&1; then
        break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    [ "$attempt" -lt 5 ] || fail "no X server would start"
done
flock -u 9
exec 9>&-
