#!/usr/bin/env bash
# Makes the portable release archive: a ZIP of the program directory (the programs and
# resources/), entries relative to it, as tastoria-update applies an update archive. Unpacked
# into a folder of its own, ./tastoria runs in place and keeps its data in that folder:
#   unzip tastoria-<version>-linux-<arch>.zip -d tastoria && tastoria/tastoria
#   scripts/make-release.sh [BUILD_DIR]
# Without BUILD_DIR it makes a Release build in build-release/ first. Prints the archive's path.
set -euo pipefail
source "$(dirname "$0")/release-tree.bash" "${1:-}"
out="$tree/packages"
archive="$out/tastoria-$version-linux-$(uname -m).zip"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
for program in tastoria tastoria-cli tastoria-update tastoria-server; do
    if [ -x "$tree/bin/$program" ]; then
        strip -o "$stage/$program" "$tree/bin/$program"
    fi
done
cp -r "$tree/bin/resources" "$stage/resources"
mkdir -p "$out"
rm -f "$archive"
(cd "$stage" && zip -qr -X "$archive" .)
echo "$archive"
