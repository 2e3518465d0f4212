#!/usr/bin/env bash
# Installs every Debian package that building and running Tastoria needs; with --tests, also
# what only the tests need (a browser and its driver, the release-signing tool, private sound
# servers for the audio outputs' tests). ./run.sh calls it without, ./test.sh with, so starting
# the program never installs a browser or a sound server.
# Idempotent: when everything is present it changes nothing and touches no network.
set -euo pipefail

with_tests=false
for arg in "$@"; do
    case "$arg" in
        --tests) with_tests=true ;;
        *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
    esac
done

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
    # Qt 6 (widgets, network for the single-instance socket)
    qt6-base-dev libgl-dev
    # sound: built-in synth, General MIDI SoundFont, ALSA sequencer ports; the synth's own
    # PulseAudio and JACK outputs (client libraries only) and rtkit on the system bus
    libfluidsynth-dev timgm6mb-soundfont librtmidi-dev libasound2-dev libpulse-dev
    libjack-jackd2-dev libdbus-1-dev
    # the recorder's resampling
    libsamplerate0-dev
    # network, archives, the score server's HTTP layer (Boost.Beast on Asio, headers only) and
    # stores (SQLite, PostgreSQL; SQLite also keeps the practice history), the page cleaner;
    # cpp-httplib stays for the tests' and benches' clients and servers
    libcurl4-openssl-dev libminizip-dev zlib1g-dev libssl-dev libcpp-httplib-dev libboost1.81-dev
    libsqlite3-dev libpq-dev libgumbo-dev zip unzip
    # Qt's own Chinese translations for the standard dialogs; the Linguist tools build the
    # interface's own translations; the practice history's chart (Qt's chart module needs the
    # OpenGL module's development files to be found by CMake)
    qt6-translations-l10n qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-charts-dev
    libqt6opengl6-dev
    # update signatures (Ed25519, verified with libsodium)
    libsodium-dev
    # tests and benchmarks (openssl makes the certificates of the HTTPS tests; the PostgreSQL
    # store's tests and benches run a database server of their own)
    libgtest-dev libgmock-dev libbenchmark-dev openssl postgresql
    # window text and headless end-to-end tests
    fonts-wqy-microhei xvfb xauth xdotool libxtst-dev libx11-dev
    # packaging and the benches' reference programs
    dpkg-dev file fluidsynth curl time nginx-light wrk
    # the MIDI import figures: abc2midi writes MIDI files from the tunes in bench/tunes/, and
    # bench/midi_import_figures.py reads them back on its own
    abcmidi python3
)

if $with_tests; then
    packages+=(
        # the tests sign their own releases with their own throw-away keys
        minisign
        # the web pages' tests drive a headless browser through its WebDriver
        chromium chromium-driver python3-selenium
        # the audio outputs' tests start their own private sound servers: PulseAudio with a
        # null sink, a JACK server on its dummy driver
        pulseaudio pulseaudio-utils jackd2
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
