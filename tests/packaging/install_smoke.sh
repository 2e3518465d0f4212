#!/usr/bin/env bash
# An installed Tastoria works on its own: installed under DESTDIR into a temporary prefix, the
# installed tastoria-cli renders the demo and the installed tastoria starts offscreen and reaches
# first activation, with $HOME in a temporary folder, its data there and nothing written beside
# its programs.
#   install_smoke.sh BUILD_DIR
set -euo pipefail
build="$(realpath "$1")"
source "$(dirname "$0")/packaging.bash"

DESTDIR="$work/root" cmake --install "$build" --prefix /opt/tastoria >"$work/install.log"
prefix="$work/root/opt/tastoria"
for file in bin/tastoria bin/tastoria-cli share/tastoria/demo/ode_to_joy.txt \
    share/tastoria/translations/tastoria_en.qm \
    share/applications/tastoria.desktop share/mime/packages/tastoria-vkb.xml \
    share/icons/hicolor/256x256/apps/tastoria.png share/man/man1/tastoria-cli.1; do
    [ -e "$prefix/$file" ] || fail "not installed: $file"
done
grep -qxF 'Exec="/opt/tastoria/bin/tastoria" %f' "$prefix/share/applications/tastoria.desktop" ||
    fail "the desktop entry does not name the installed program"
for program in "$prefix"/bin/*; do
    if readelf -d "$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "$program still loads from the build tree"
    fi
done

"$prefix/bin/tastoria-cli" render "$prefix/share/tastoria/demo/ode_to_joy.txt" --step 300 \
    -o "$work/demo.wav" >"$work/render.log" 2>&1 || { cat "$work/render.log"; fail "render"; }
[ "$(stat -c %s "$work/demo.wav")" -gt 100000 ] || fail "the demo rendered to a short file"

start_until_first_activation "$prefix/bin/tastoria"
[ -d "$HOME/.local/share/Tastoria/vkb" ] || fail "no score folder in ~/.local/share/Tastoria"
extra="$(ls "$prefix/bin" | grep -vxE 'tastoria|tastoria-cli|tastoria-update|tastoria-server' || true)"
[ -z "$extra" ] || fail "written beside the programs: $extra"
echo "installed, rendered and started from $prefix"
