#!/usr/bin/env bash
# Builds everything and runs every test suite. Needs no display: the
# end-to-end suites start their own Xvfb, window manager and session bus.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)

echo "== Linux build (Qt 6)"
cmake --preset linux
cmake --build --preset linux -j "$jobs"
ctest --preset linux -j "$jobs"

echo "== Linux build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

echo "== Browser build (WebAssembly; tests under node and in headless Chromium)"
cmake --preset web
cmake --build --preset web -j "$jobs"
ctest --preset web -j "$jobs"

echo "== Windows build (Win32, cross-compiled, tests under Wine)"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
# The window tests need a display; the end-to-end test starts one of its own.
# One test at a time: they share the build's Wine prefix.
status=0
xvfb-run -a -s "-screen 0 1024x768x24" ctest --preset windows || status=$?
WINEPREFIX="$PWD/build/windows/wineprefix" wineserver -k 2>/dev/null || true
exit "$status"
