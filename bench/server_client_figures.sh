#!/usr/bin/env bash
# Figures of the score server's client side, one figure a line:
#   listing_1000_local_10000_server_ms   the library's listing of 1,000 local scores and the list
#                                        of 10,000 published scores from tastoria-server, to the
#                                        finishing step (server_library_bench; goal under 1 s)
#   download_to_first_note_ms            a double-click on a 网络 row to the score's first note-on
#                                        in the window (window_server_download; goal under 100 ms)
#   cli_upload_50k_ms_median             tastoria-cli upload of a 50 KB score to tastoria-server,
#                                        process start to exit, median of RUNS (goal under 200 ms)
#   cli_upload_file_bytes                the size of the score file those uploads send
# Usage: bench/server_client_figures.sh [BIN_DIR]   (default build/bin)
# Environment: RUNS (default 7).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(realpath "${1:-build/bin}")"
runs="${RUNS:-7}"

work="$(mktemp -d)"
chmod 700 "$work"
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

now_ns() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

listing="$("$bin/server_library_bench" "$runs" | grep '^listing_1000_local_10000_server_ms')"
echo "listing_1000_local_10000_server_ms $(echo "$listing" | awk '{ print $3 }')"
download="$("$bin/window_server_download" --benchmark_format=csv 2>/dev/null | grep '^"BM_WindowDownloadToFirstNote')"
echo "download_to_first_note_ms $(echo "$download" | cut -d, -f3)"

"$bin/tastoria-server" init "$work/server" >/dev/null
"$bin/tastoria-server" serve "$work/server" --port 0 >"$work/serve.out" 2>/dev/null &
server_pid=$!
until grep -q '=http://127.0.0.1:' "$work/serve.out" 2>/dev/null; do sleep 0.01; done
address="$(grep -o 'http://127.0.0.1:[0-9]*' "$work/serve.out" | head -1)"

# 170 lines of chords and runs (about 3.2 KB of text, stored as it stands and in note-code form)
# make a score file of about 50 KB; every upload is another score, so none stops at the
# duplicate checks.
score_text() {
    for _ in $(seq 170); do printf 'qwe rty (asd) fgh\r\n'; done
    echo "$1"
}
upload_ms() {
    local text="$work/score$1.txt" start
    score_text "$1" >"$text"
    start="$(now_ns)"
    if ! TASTORIA_HOME="$work/home" "$bin/tastoria-cli" upload --name "bench$1" --author bench \
        --server "$address" "$text" >/dev/null 2>&1; then
        echo "the upload of score $1 was not taken" >&2
        exit 1
    fi
    echo $(( ($(now_ns) - start) / 1000000 ))
}
mkdir -p "$work/home"
upload_ms 0 >/dev/null # warms the cache
times=()
for i in $(seq "$runs"); do times+=("$(upload_ms "$i")"); done
echo "cli_upload_50k_ms_median $(median "${times[@]}")"
TASTORIA_HOME="$work/home" "$bin/tastoria-cli" build --text "$work/score1.txt" -o "$work/probe.vkb"
echo "cli_upload_file_bytes $(stat -c %s "$work/probe.vkb")"
