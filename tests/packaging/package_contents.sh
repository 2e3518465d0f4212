#!/usr/bin/env bash
# The Debian package holds what a desktop install needs and names its run-time packages:
# the programs, the resources, the desktop entry for the installed program, the score file type,
# the icons and the manuals; the Qt, synth and MIDI libraries and a General MIDI SoundFont.
#   package_contents.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(realpath "$1")"
source "$(dirname "$0")/packaging.bash"

deb="$("$2/scripts/make-package.sh" "$build" | tail -n 1)"
[ -f "$deb" ] || fail "no package made"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for file in /usr/bin/tastoria /usr/bin/tastoria-cli /usr/share/tastoria/demo/ode_to_joy.txt \
    /usr/share/tastoria/translations/tastoria_en.qm \
    /usr/share/applications/tastoria.desktop /usr/share/mime/packages/tastoria-vkb.xml \
    /usr/share/icons/hicolor/256x256/apps/tastoria.png \
    /usr/share/icons/hicolor/256x256/mimetypes/application-x-vkb.png \
    /usr/share/man/man1/tastoria-cli.1; do
    grep -qxF "$file" "$work/files" || fail "the package lacks $file"
done
for program in tastoria-update tastoria-server; do
    if [ -x "$build/bin/$program" ]; then
        grep -qxF "/usr/bin/$program" "$work/files" || fail "the package lacks $program"
    fi
done
if [ -x "$build/bin/tastoria-server" ]; then
    grep -qxF /usr/share/man/man1/tastoria-server.1 "$work/files" || fail "no tastoria-server manual"
fi

depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6widgets6 libfluidsynth3 librtmidi6 timgm6mb-soundfont qt6-qpa-plugins; do
    grep -qE "(^|[ ,|])$package([ ,(]|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

dpkg-deb -x "$deb" "$work/root"
grep -qxF 'Exec="/usr/bin/tastoria" %f' "$work/root/usr/share/applications/tastoria.desktop" ||
    fail "the desktop entry does not name /usr/bin/tastoria"
grep -qxF '.SS render' "$work/root/usr/share/man/man1/tastoria-cli.1" ||
    fail "the manual does not describe render"
echo "$deb: $(wc -l <"$work/files") entries; Depends: $depends"
