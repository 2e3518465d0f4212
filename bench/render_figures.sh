#!/usr/bin/env bash
# Figures of `tastoria-cli render`:
#  - the loudness of every step of "qqqqqqqq" at 150 ms (a repeated note must sound each step
#    as loud as the first: RMS of each step and its ratio to the first);
#  - rendering the demo score repeated to about 3.5 and to 14 minutes, against the `fluidsynth`
#    command rendering the same MIDI file (written by `tastoria-cli render -o x.mid`) with the
#    same SoundFont to a WAV file as fast as it can: wall time of each, their ratio, and the
#    peak resident memory of each (GNU time's "Maximum resident set size").
#
#   bench/render_figures.sh [BIN_DIR] [SOUNDFONT]   (defaults: build/bin, the one render finds)
set -euo pipefail

bin="${1:-build/bin}"
cli="$bin/tastoria-cli"
here="$(cd "$(dirname "$0")" && pwd)"
demo="$here/../resources/demo/ode_to_joy.txt"
[ -x "$cli" ] || { echo "no $cli: build tastoria-cli first" >&2; exit 1; }
command -v fluidsynth >/dev/null || { echo "no fluidsynth command (scripts/install-deps.sh)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (scripts/install-deps.sh)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The SoundFont render uses, named by its own first line ("Using the SoundFont at PATH ...").
printf 'q' >"$work/probe.txt"
if [ -n "${2:-}" ]; then
    export TASTORIA_SOUNDFONT="$2"
fi
soundfont="$("$cli" render "$work/probe.txt" -o "$work/probe.wav" | grep -o '/[^ ]*\.sf[23]' | head -1)"
[ -f "$soundfont" ] || { echo "render found no SoundFont" >&2; exit 1; }
export TASTORIA_SOUNDFONT="$soundfont"
echo "SoundFont: $soundfont"

# ---- Loudness of repeated notes ----
printf 'qqqqqqqq' >"$work/repeated.txt"
"$cli" render "$work/repeated.txt" --step 150 -o "$work/repeated.wav" >/dev/null
# 16-bit stereo at 44100 Hz after a 44-byte header: one step is 150 ms = 6615 frames.
tail -c +45 "$work/repeated.wav" | od -An -v -td2 -w4 | awk '
    { step = int((NR - 1) / 6615); if (step < 8) { sum[step] += $1 * $1 + $2 * $2; n[step] += 2 } }
    END {
        printf "repeated note \"qqqqqqqq\" at 150 ms, RMS of each step (ratio to the first):\n"
        first = sqrt(sum[0] / n[0])
        worst = 1
        for (s = 0; s < 8; s++) {
            rms = sqrt(sum[s] / n[s]); ratio = rms / first
            if (ratio < worst) worst = ratio
            printf "  step %d: %7.1f (%.3f)\n", s + 1, rms, ratio
        }
        printf "  softest step: %.3f of the first\n", worst
    }'

# ---- Long renderings against the fluidsynth command ----
# figure NAME SECONDS: the demo repeated until its trace lasts SECONDS, rendered both ways.
figure() {
    local name="$1" seconds="$2"
    : >"$work/$name.txt"
    while [ "$("$cli" trace "$work/$name.txt" | tail -1 | cut -d' ' -f1)" -lt $((seconds * 1000)) ] 2>/dev/null ||
        [ ! -s "$work/$name.txt" ]; do
        cat "$demo" >>"$work/$name.txt"
        printf '\r\n' >>"$work/$name.txt"
    done
    "$cli" render "$work/$name.txt" -o "$work/$name.mid" >/dev/null

    /usr/bin/time -f '%e %M' -o "$work/$name.ours" \
        "$cli" render "$work/$name.txt" -o "$work/$name-ours.wav" >/dev/null
    /usr/bin/time -f '%e %M' -o "$work/$name.theirs" \
        fluidsynth -n -i -q -F "$work/$name-theirs.wav" -r 44100 "$soundfont" "$work/$name.mid" \
        >/dev/null 2>&1
    local minutes
    minutes="$(awk '{ printf "%.1f", ($0 - 44) / 176400 / 60 }' <<<"$(stat -c %s "$work/$name-ours.wav")")"
    read -r ourTime ourKb <"$work/$name.ours"
    read -r theirTime theirKb <"$work/$name.theirs"
    awk -v name="$name" -v minutes="$minutes" -v ot="$ourTime" -v om="$ourKb" -v tt="$theirTime" \
        -v tm="$theirKb" 'BEGIN {
        printf "%s (%s min of audio): tastoria-cli render %.2f s, %.1f MB peak; fluidsynth %.2f s, %.1f MB peak; time ratio %.2f, memory ratio %.2f\n",
            name, minutes, ot, om / 1024, tt, tm / 1024, (tt > 0 ? ot / tt : 0), (tm > 0 ? om / tm : 0)
    }'
    rm -f "$work/$name-ours.wav" "$work/$name-theirs.wav"
}
figure "demo-3.5min" 210
figure "demo-14min" 840
