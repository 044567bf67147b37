#!/usr/bin/env bash
# Builds the program and the baselines in Release and prints one table of
# figures: the program against a bare window of its toolkit. Takes about five
# minutes on Linux, about as long again with the Windows build under Wine.
# Options go to bench/run.py (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

echo "== Release build (Qt 6)" >&2
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" >/dev/null

if [ -d window/win32 ] && grep -q '"windows"' CMakePresets.json; then
    echo "== Release build (Win32, cross)" >&2
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$jobs" --target memory-types bench_bare_win32 >/dev/null
fi

exec /usr/bin/python3 bench/run.py "$@"
