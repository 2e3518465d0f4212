#!/usr/bin/env bash
# Copies the in-page synth of the score server's web pages from the npm package js-synthesizer
# into resources/web/synth/, as the package ships it: the library, its AudioWorklet part, the
# WebAssembly build of FluidSynth it runs and both licences. Usage: vendor-web-synth.sh [VERSION]
set -euo pipefail
version="${1:-1.13.0}"
here="$(cd "$(dirname "$0")/.." && pwd)"
target="$here/resources/web/synth"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "js-synthesizer@$version" >/dev/null && tar xzf js-synthesizer-*.tgz)
package="$work/package"
fluidsynth="$(cd "$package/externals" && ls libfluidsynth-*.js | grep -v with-libsndfile | sort -V | tail -1)"
rm -f "$target"/js-synthesizer*.js "$target"/libfluidsynth-*.js
cp "$package/dist/js-synthesizer.min.js" "$package/dist/js-synthesizer.worklet.min.js" \
    "$package/externals/$fluidsynth" "$target/"
cp "$package/LICENSE" "$target/LICENSE.js-synthesizer.txt"
cp "$package/externals/LICENSE.fluidsynth.txt" "$target/LICENSE.fluidsynth.txt"
echo "js-synthesizer $version with $fluidsynth in $target"
echo "Name the FluidSynth file in src/server/web (its address) and in $target/README.md."
