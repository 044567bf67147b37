#!/usr/bin/env bash
# Builds everything and runs every test suite. Needs no display: the
# end-to-end suites start their own Xvfb, window manager and session bus.
# Every stage runs, even after one has failed, so that each back-end is
# reported; at the end it prints each stage's result and every test that
# could not test, with its reason, and fails if any stage failed.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh || exit 1

. scripts/build.sh

# Runs the command with one test on each core.
ctest_jobs() {
    "$@" -j "$jobs"
}

results=()
reports=()
failed=0

# stage PRESET DESCRIPTION [COMMAND PREFIX...]: builds the preset and runs
# its suites through the prefix (a display for the Windows build).
stage() {
    local preset=$1 what=$2
    shift 2
    local report="$PWD/build/$preset/test-report.xml"
    echo "== $what"
    rm -f "$report"
    if ! build "$preset"; then
        results+=("$preset: the build failed")
        failed=1
        return
    fi
    local status=0
    "$@" ctest --preset "$preset" --output-junit "$report" || status=$?
    reports+=("$preset=$report")
    if ((status == 0)); then
        results+=("$preset: passed")
    else
        results+=("$preset: failed (ctest status $status)")
        failed=1
    fi
}

stage linux "Linux build (Qt 6)" ctest_jobs
stage sanitize "Linux build with AddressSanitizer and UndefinedBehaviorSanitizer" ctest_jobs
stage web "Browser build (WebAssembly; tests under node and in Chromium, Firefox and WebKitGTK)" \
    ctest_jobs
# The window tests need a display; the end-to-end test starts one of its own.
# One test at a time (the preset's own): they share the build's Wine prefix.
stage windows "Windows build (Win32, cross-compiled, tests under Wine)" \
    xvfb-run -a -s "-screen 0 1024x768x24"
WINEPREFIX="$PWD/build/windows/wineprefix" wineserver -k 2>/dev/null || true

/usr/bin/python3 scripts/test_summary.py "${reports[@]}"
echo "== Stages"
printf '%s\n' "${results[@]}"
exit "$failed"
