#!/usr/bin/env bash
# Builds the program, its fair floors, the bare windows and the peers in
# Release and prints one table of figures: the program against the Qt text
# floor (started as the program starts, its texts drawn by one widget) and
# the bare Qt window, and the same window in Tkinter and GTK 3; the Windows
# build against the Win32 control floor (the same controls, no logic) and
# the bare Win32 window.
# Takes about eight minutes for the Linux build and six more for the Windows
# build under Wine; the GTK 3 peer needs libgtk-3-dev (scripts/setup.sh).
# Options go to bench/run.py (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
. scripts/build.sh

echo "== Release build (Qt 6)" >&2
build bench >/dev/null

# The windows preset builds in Release. Without it the table has the Linux
# figures only, and says so.
echo "== Release build (Win32, cross)" >&2
rm -f build/windows/memory-types.exe build/windows/bench/bench_bare_win32.exe \
    build/windows/bench/bench_control_floor_win32.exe
if ! build windows --target memory-types bench_bare_win32 bench_control_floor_win32 >/dev/null; then
    echo "bench: the Windows build failed; measuring the Linux build only" >&2
fi

/usr/bin/python3 bench/run.py "$@"
bench/web/run.sh
