#!/usr/bin/env bash
# Installs what is missing, builds Tastoria and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh --tests

jobs=$(nproc)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

# Warnings are errors here (and so in CI), not in a user's or packager's build.
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTASTORIA_WERROR=ON >/dev/null
cmake --build build --parallel "$jobs"

# The Release build type once, programs only: the optimiser's own warnings must not come back.
cmake -S . -B build-release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DTASTORIA_WERROR=ON \
    -DTASTORIA_TESTS=OFF -DTASTORIA_BENCH=OFF >/dev/null
cmake --build build-release --parallel "$jobs"

# The fuzz targets live in a second tree built by clang with the fuzzer and address sanitizer.
# Undefined behaviour must stop the run: by default its reports are printed and the run passes.
if [ -f fuzz/CMakeLists.txt ] && ls fuzz/*_fuzz.cpp >/dev/null 2>&1 && command -v clang++ >/dev/null; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTASTORIA_UI=OFF -DTASTORIA_BENCH=OFF -DTASTORIA_FUZZ=ON -DTASTORIA_TESTS=ON -DTASTORIA_WERROR=ON \
        -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
    cmake --build build-fuzz --parallel "$jobs" --target $(cd fuzz && ls *_fuzz.cpp | sed 's/\.cpp$//')
    (cd build-fuzz && ctest -L fuzz --output-on-failure)
fi

cd build
ctest --output-on-failure --parallel "$jobs" "$@"
