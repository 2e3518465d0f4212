#!/usr/bin/env bash
# Makes the Debian package of Tastoria: the four programs in /usr/bin, the resources in
# /usr/share/tastoria, the desktop entry, the score file type, the icons and the manuals.
#   scripts/make-package.sh [BUILD_DIR]
# Without BUILD_DIR it makes a Release build in build-release/ first. Prints the package's path.
# Install it with: sudo apt install ./tastoria_<version>_<arch>.deb
set -euo pipefail
source "$(dirname "$0")/release-tree.bash" "${1:-}" -DCMAKE_INSTALL_PREFIX=/usr
out="$tree/packages"
mkdir -p "$out"
(cd "$tree" && cpack -G DEB -B "$out" -D CPACK_PACKAGING_INSTALL_PREFIX=/usr \
    -D CPACK_STRIP_FILES=ON >"$out/cpack.log") || { cat "$out/cpack.log"; exit 1; }
rm -rf "$out/_CPack_Packages"
ls "$out"/tastoria_*.deb
