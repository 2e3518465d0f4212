#!/usr/bin/env bash
# Renders the main window offscreen (with keys lit, each tab, the score box and every menu), and
# every window and dialog of the program in every shipped skin as the caption test walks them,
# and saves PNGs for looking at the design: scripts/screenshots.sh [output folder].
set -euo pipefail
cd "$(dirname "$0")/.."

out="$(realpath -m "${1:-build/screenshots}")"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target test_ui

rm -rf "$out"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
TASTORIA_HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
    TASTORIA_SCREENSHOT_DIR="$out" build/bin/test_ui --gtest_filter='WindowLook*:ShippedSkins/EveryWindowCaption*' >/dev/null
echo "Screenshots in $out:"
ls "$out"
