#!/usr/bin/env bash
# Figures of the sound path, each beside the synth library's own command-line player's, in one
# run on a private PulseAudio server with a null sink (no sound card needed) and, for the JACK
# output, a private JACK server on its dummy driver. One figure a line:
#
#   latency_window_*     key press sent to the X server (XTest; the main window focused on Xvfb)
#                        → first sample above 1 % of full scale at the null sink's monitor
#   latency_engine_*     the same note sent straight to the program's own synth and output,
#                        without the window: the difference to latency_window_* is the key
#                        event's way through the X server and the window
#   latency_player_*     note-on line written to the player's shell → the same; the player at
#                        its default settings ("player") and on its PulseAudio driver
#                        ("player_pulse"). PRESSES presses 350 ms apart, ROUNDS rounds each,
#                        the rounds interleaved so that the machine's load falls on both alike
#   idle_cpu_percent_*   processor time of the whole process (all threads) over 20 s, from 10 s
#                        after its last note, the window shown
#   first_note_after_silence_ms_*   the next key press after that silence
#   chord_*              a 60 s organ chord with two processes keeping both cores busy: runs of
#                        silence longer than 1 ms in the recording, with and without real-time
#                        scheduling
#   idle_cpu_percent_engine_*  the program's own output without the window, resting while
#                        quiet against never resting: the idle strategy's measurement
#   jack_*               with a JACK server running, the built-in synth's automatic choice
#
# The load average is printed before each part: other work on the machine shows in latency.
# Usage: bench/sound_path_figures.sh [BIN_DIR]   (default build/bin)
# Environment: PRESSES (default 50), ROUNDS (default 2), CHORD_S (default 60).
# Installs what it needs when missing (a sound server, a JACK server, an X server): run it on a
# build machine, not on a desktop whose own sound server you want left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(realpath "${1:-build/bin}")"
presses="${PRESSES:-50}"
rounds="${ROUNDS:-2}"
chord_s="${CHORD_S:-60}"

need=()
for tool in pulseaudio:pulseaudio pactl:pulseaudio-utils jackd:jackd2 Xvfb:xvfb \
    xdotool:xdotool fluidsynth:fluidsynth; do
    command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need[@]}"
fi
probe="$bin/sound_path_probe"
[ -x "$probe" ] || { echo "build the target sound_path_probe first" >&2; exit 2; }

work="$(mktemp -d)"
chmod 700 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

load() { echo "load_average $(cut -d' ' -f1-3 /proc/loadavg)   # $1"; }

# Every client of this run talks to the private server only.
mkdir -p "$work/home"
export HOME="$work/home" XDG_RUNTIME_DIR="$work" PULSE_SERVER="unix:$work/pulse.sock"
unset PULSE_SINK
pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no -n \
    -L "module-null-sink sink_name=probe rate=44100 channels=2" \
    -L "module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1" \
    >"$work/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null

soundfont="$(realpath /usr/share/sounds/sf2/default-GM.sf2 2>/dev/null || true)"
[ -f "$soundfont" ] || soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2
player=(fluidsynth "$soundfont")
player_pulse=(fluidsynth -a pulseaudio "$soundfont")
echo "soundfont $soundfont"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%.0f\n", sum }'; }
idle_percent() { # pid: 10 s quiet, then 20 s measured
    local before after
    sleep 10
    before="$(cpu_ns "$1")"
    sleep 20
    after="$(cpu_ns "$1")"
    awk -v t="$(( after - before ))" 'BEGIN { printf "%.3f\n", 100 * t / 1e9 / 20 }'
}

# The program, on its built-in synth (device position 0) and an empty data directory.
TASTORIA_HOME="$work/tastoria" QT_QPA_PLATFORM=xcb TASTORIA_STATE_FILE="$work/state.txt" \
    "$bin/tastoria" >"$work/tastoria.log" 2>&1 &
tastoria=$!
pids+=("$tastoria")
until xdotool search --name '^Tastoria 4\.0 Deluxe 3$' >/dev/null 2>&1; do sleep 0.05; done
until grep -qxF "first-activation: done" "$work/state.txt" 2>/dev/null; do sleep 0.05; done
sleep 5 # the start-up notice fades
focus() { xdotool windowfocus --sync "$(xdotool search --name '^Tastoria 4\.0 Deluxe 3$' | head -1)"; }
focus
echo "tastoria_on_pulseaudio_streams $(pactl list sink-inputs | grep -c 'application.name = "Tastoria"')"

figures() { # name, probe output: the summary line with the name
    awk -v n="$1" '/^median_ms/ { printf "latency_%s median_ms %s p90_ms %s p99_ms %s max_ms %s\n", n, $2, $4, $6, $8 }
                   /^presses/ { printf "latency_%s presses %s lost %s not_quiet_before %s\n", n, $2, $4, $6 }'
}
load "latency"
for round in $(seq "$rounds"); do
    focus
    "$probe" latency --sink probe --presses "$presses" --window-key o | figures "window_round$round"
    "$probe" latency --sink probe --presses "$presses" 2>/dev/null | figures "engine_round$round"
    "$probe" latency --sink probe --presses "$presses" --player "${player[@]}" 2>/dev/null |
        figures "player_round$round"
    "$probe" latency --sink probe --presses "$presses" --player "${player_pulse[@]}" 2>/dev/null |
        figures "player_pulse_round$round"
done

load "idle"
echo "idle_cpu_percent_window $(idle_percent "$tastoria")"
focus
"$probe" latency --sink probe --presses 1 --no-warm-up --window-key o |
    awk '/^press_ms/ { print "first_note_after_silence_ms_window", $2 }'
# The player idles on a shell that stays open.
sleep 40 | "${player[@]}" >/dev/null 2>&1 &
pids+=($!)
sleep 1
player_pid="$(pgrep -n -x fluidsynth)"
echo "idle_cpu_percent_player $(idle_percent "$player_pid")"
kill "$player_pid" 2>/dev/null || true
# The idle strategy, on the program's own output without the window: resting (the stream runs
# dry while nothing sounds) against rendering and sending silence all the time.
"$probe" idle --sink probe --seconds 30 2>/dev/null |
    awk '/^idle_cpu/ { print "idle_cpu_percent_engine_resting", $2 } /^first_note/ { print "first_note_after_silence_ms_engine_resting", $2 }'
"$probe" idle --sink probe --seconds 30 --keep-running 2>/dev/null |
    awk '/^idle_cpu/ { print "idle_cpu_percent_engine_never_resting", $2 } /^first_note/ { print "first_note_after_silence_ms_engine_never_resting", $2 }'

load "chord"
loaders=()
for _ in 1 2; do
    sha256sum /dev/zero &
    loaders+=($!)
    pids+=($!)
done
chord() {
    awk -v n="$1" '/^frames/ { printf "chord_%s silent_runs_over_1ms %s longest_silence_ms %s seconds %s\n", n, $6, $8, $4 }
                   /^underruns/ { printf "chord_%s underruns_reported %s\n", n, $2 }'
}
"$probe" chord --sink probe --seconds "$chord_s" 2>/dev/null | chord "builtin_realtime"
"$probe" chord --sink probe --seconds "$chord_s" --no-realtime 2>/dev/null | chord "builtin_no_realtime"
"$probe" chord --sink probe --seconds "$chord_s" --player "${player[@]}" 2>/dev/null | chord "player"
"$probe" chord --sink probe --seconds "$chord_s" --player "${player_pulse[@]}" 2>/dev/null |
    chord "player_pulse"
"$probe" chord --sink probe --seconds "$chord_s" --player fluidsynth -a pulseaudio \
    -o audio.realtime-prio=0 "$soundfont" 2>/dev/null | chord "player_pulse_no_realtime"
kill "${loaders[@]}" 2>/dev/null || true

# JACK: with a server running (the dummy driver, under a private name), the program's automatic
# choice plays there.
load "jack"
jackd -n "tastoria-bench-$$" --no-realtime -d dummy -r 44100 -p 128 >"$work/jack.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    JACK_DEFAULT_SERVER="tastoria-bench-$$" jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done
# (Its sound goes to the dummy driver, so the probe hears nothing at the sink: that is expected.)
JACK_DEFAULT_SERVER="tastoria-bench-$$" "$probe" latency --sink probe --presses 1 2>&1 |
    awk '/built-in synth on/ { print "jack_running_builtin_synth_plays_on", $NF }' || true
load "end"
