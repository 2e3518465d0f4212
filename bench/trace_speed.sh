#!/usr/bin/env bash
# Scan speed of auto-play on virtual time, through the whole `tastoria-cli trace` program:
# reading the score file, scanning it, playing every step through the keyboard engine and
# MidiOut into the recording device, and printing every message (to /dev/null). Prints the MB
# of score text per second, best of three runs.
#
#   bench/trace_speed.sh [BIN_DIR] [MEGABYTES]     (defaults: build/bin, 4)
set -euo pipefail

bin="${1:-build/bin}"
megabytes="${2:-4}"
cli="$bin/tastoria-cli"
[ -x "$cli" ] || { echo "no $cli: build tastoria-cli first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Everything a score holds: notes, rests, chords, runs, line breaks, key words, control words
# (octave, pedals, transposition, instrument) and Chinese text, repeated to the size asked for.
bar='调C*5乐 qwer tyu(io)p -- {asdf} 八加(zx)c 左v右b 删 空 Tab \r\n歌词：小星星 [];'"'"',./ 1234567890 【ghjk】 八减 Enter m\r\n\r\n'
printf '%b' "$bar" | iconv -f UTF-8 -t GBK >"$work/bar.txt"
# Whole bars only, doubled up to the size and then cut at a bar boundary.
barBytes="$(stat -c %s "$work/bar.txt")"
bars=$(((megabytes * 1000000 + barBytes - 1) / barBytes))
cp "$work/bar.txt" "$work/many.txt"
while [ "$(stat -c %s "$work/many.txt")" -lt $((bars * barBytes)) ]; do
    cat "$work/many.txt" "$work/many.txt" >"$work/double.txt"
    mv "$work/double.txt" "$work/many.txt"
done
head -c $((bars * barBytes)) "$work/many.txt" >"$work/score.txt"
bytes="$(stat -c %s "$work/score.txt")"
messages="$("$cli" trace "$work/score.txt" | wc -l)"

best=""
for _ in 1 2 3; do
    start="$(date +%s%N)"
    "$cli" trace "$work/score.txt" >/dev/null
    end="$(date +%s%N)"
    ns=$((end - start))
    if [ -z "$best" ] || [ "$ns" -lt "$best" ]; then
        best="$ns"
    fi
done

awk -v bytes="$bytes" -v ns="$best" -v messages="$messages" 'BEGIN {
    printf "trace scan speed: %.1f MB/s of score text (%d bytes, %d messages, %.3f s)\n",
        bytes / 1e6 / (ns / 1e9), bytes, messages, ns / 1e9
}'
