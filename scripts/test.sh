#!/usr/bin/env bash
# Builds everything and runs every test suite. Needs no display: the
# end-to-end suites start their own Xvfb, window manager and session bus.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

. scripts/build.sh

# Builds the preset and runs its suites.
stage() {
    echo "== $2"
    build "$1"
    ctest --preset "$1" -j "$jobs"
}

stage linux "Linux build (Qt 6)"
stage sanitize "Linux build with AddressSanitizer and UndefinedBehaviorSanitizer"
stage web "Browser build (WebAssembly; tests under node and in Chromium, Firefox and WebKitGTK)"

echo "== Windows build (Win32, cross-compiled, tests under Wine)"
build windows
# The window tests need a display; the end-to-end test starts one of its own.
# One test at a time: they share the build's Wine prefix.
status=0
xvfb-run -a -s "-screen 0 1024x768x24" ctest --preset windows || status=$?
WINEPREFIX="$PWD/build/windows/wineprefix" wineserver -k 2>/dev/null || true
exit "$status"
