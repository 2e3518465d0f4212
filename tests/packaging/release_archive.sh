#!/usr/bin/env bash
# The portable release archive runs where it is unpacked: entries relative to the program
# directory (as an update archive has them), tastoria-cli renders the demo from there, and the
# window program keeps its data in that folder, not in the user's home.
#   release_archive.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(realpath "$1")"
source "$(dirname "$0")/packaging.bash"

archive="$("$2/scripts/make-release.sh" "$build" | tail -n 1)"
[ -f "$archive" ] || fail "no archive made"
unzip -Z1 "$archive" >"$work/entries"
for entry in tastoria tastoria-cli resources/demo/ode_to_joy.txt resources/icons/tastoria.png \
    resources/translations/tastoria_en.qm; do
    grep -qxF "$entry" "$work/entries" || fail "the archive lacks $entry"
done
if grep -qE '^(/|\.\./)|/\.\./' "$work/entries"; then fail "an entry leaves the program directory"; fi

folder="$work/unpacked/tastoria"
mkdir -p "$folder"
unzip -q "$archive" -d "$folder"
(cd "$folder" && ./tastoria-cli render resources/demo/ode_to_joy.txt --step 300 -o demo.wav \
    >"$work/render.log" 2>&1) || { cat "$work/render.log"; fail "render in place"; }
[ "$(stat -c %s "$folder/demo.wav")" -gt 100000 ] || fail "the demo rendered to a short file"

start_until_first_activation "$folder/tastoria"
[ -d "$folder/vkb" ] || fail "no score folder in the unpacked folder"
[ ! -e "$HOME/.local/share/Tastoria" ] || fail "data written to the home folder"
echo "$archive: $(wc -l <"$work/entries") entries, ran in place"
