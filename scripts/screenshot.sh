#!/usr/bin/env bash
# Starts the Linux program on a virtual display and saves its window as a PNG.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --no-test-packages
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc 2>/dev/null || echo 2)" --target memory-types
out="${1:-build/screenshot.png}"
/usr/bin/python3 - "$PWD/build/linux/memory-types" "$out" <<'PY'
import sys
sys.path.insert(0, "tests/e2e")
import window_facts as facts
from harness import Desktop, wait_until
from window_checks import painted_shot
program, out = sys.argv[1], sys.argv[2]
with Desktop() as desktop:
    process = desktop.start([program])
    window = desktop.wait_window(pid=process.pid)
    wait_until(lambda: desktop.geometry(window)[2:] == facts.CLIENT_SIZE, what="the window at its size")
    painted_shot(desktop, window, facts.colour_probes(), out)
print(f"saved {out}")
PY
