#!/usr/bin/env bash
# Installs what is missing, builds Tastoria and starts it. Without a display it renders the
# demo score to a WAV file with the built-in synth and says where.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what it starts, with the resources; ./test.sh (or cmake --build build) builds the rest too.
cmake --build build --parallel "$(nproc)" --target tastoria_run_programs

bin=build/bin
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$bin/tastoria" ]; then
    exec "$bin/tastoria" "$@"
fi

out="${TMPDIR:-/tmp}/tastoria-demo.wav"
echo "No display: rendering the demo score (Ode to Joy) as auto-play plays it, on the built-in synth."
"$bin/tastoria-cli" render "$bin/resources/demo/ode_to_joy.txt" --step 300 -o "$out"
echo "Listen to it: $out"
