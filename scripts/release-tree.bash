# Shared by make-package.sh and make-release.sh (sourced, not run): the build tree to package.
# With an argument, that existing tree (already built); without, build-release/ is configured
# as a Release build and built.
#   source release-tree.bash [BUILD_DIR] [extra cmake options...]   sets tree
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
given="${1:-}"
shift || true
if [ -n "$given" ]; then
    tree="$(realpath "$given")"
else
    "$root/scripts/install-deps.sh"
    tree="$root/build-release"
    generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S "$root" -B "$tree" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DTASTORIA_TESTS=OFF -DTASTORIA_BENCH=OFF "$@" >/dev/null
    cmake --build "$tree" --parallel "$(nproc)"
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")"
