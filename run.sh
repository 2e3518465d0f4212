#!/usr/bin/env bash
# Installs what is missing, builds Tastoria and starts it. Without a display it renders the
# demo score (or, before the player exists, a sound check) to a WAV file with the built-in synth.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"

bin=build/bin
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$bin/tastoria" ]; then
    exec "$bin/tastoria" "$@"
fi

out="${TMPDIR:-/tmp}/tastoria-demo.wav"
if [ -x "$bin/tastoria-cli" ] && [ -f "$bin/resources/demo/ode_to_joy.txt" ] && \
    "$bin/tastoria-cli" render --help >/dev/null 2>&1; then
    echo "No display: rendering the demo score with the built-in synth."
    "$bin/tastoria-cli" render "$bin/resources/demo/ode_to_joy.txt" --step 300 -o "$out"
else
    echo "No display: rendering a sound check (middle C on the grand piano) with the built-in synth."
    "$bin/tastoria-cli" tone 60 --program 0 --ms 1500 -o "$out"
fi
echo "Listen to it: $out"
