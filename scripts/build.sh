# Sourced by the commands that build (scripts/test.sh, bench/run.sh,
# bench/web/run.sh): `build PRESET [ARGUMENT...]` configures the CMake preset
# and builds it on every core, the arguments (such as --target) going to the
# build.

jobs=$(nproc 2>/dev/null || echo 2)

build() {
    local preset=$1
    shift
    cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs" "$@"
}
