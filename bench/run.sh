#!/usr/bin/env bash
# Builds the program and the baselines in Release and prints one table of
# figures: the program against a bare window of its toolkit. Takes about six
# minutes for the Linux build and four more for the Windows build under Wine.
# Options go to bench/run.py (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

echo "== Release build (Qt 6)" >&2
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" >/dev/null

# The windows preset builds in Release. Without it the table has the Linux
# figures only, and says so.
echo "== Release build (Win32, cross)" >&2
rm -f build/windows/memory-types.exe build/windows/bench/bench_bare_win32.exe
if ! { cmake --preset windows >/dev/null &&
       cmake --build --preset windows -j "$jobs" --target memory-types bench_bare_win32 >/dev/null; }; then
    echo "bench: the Windows build failed; measuring the Linux build only" >&2
fi

/usr/bin/python3 bench/run.py "$@"
bench/web/run.sh
