#!/usr/bin/env bash
# Gathers the interface's texts anew from the window sources into every translations/*.ts (new
# texts arrive untranslated; texts gone from the sources stay as "vanished" with their
# translations, unbuilt and uncounted), then prints how much of each language is translated.
#   scripts/update-translations.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target update_translations
for ts in "$root"/translations/tastoria_*.ts; do
    name="$(basename "$ts" .ts)"
    cmake -DTS_FILE="$ts" -DOUT_FILE="$build/translations/$name.share" \
        -P "$root/translations/translation_share.cmake"
done
