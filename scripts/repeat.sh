#!/usr/bin/env bash
# Runs a preset's suites N times on one build, with the parallelism the test
# command uses, and prints for each suite how many runs failed. The first
# failure's output of each suite is kept.
#
#   scripts/repeat.sh N [preset] [regex] [more ctest arguments]
#   scripts/repeat.sh 10 linux                    # every suite of the linux preset
#   scripts/repeat.sh 20 web web_page             # the suites whose names match
#   scripts/repeat.sh 10 linux '' -E e2e_linux_orca
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/repeat.sh N [linux|sanitize|web|windows] [ctest -R regex] [ctest arguments]" >&2
    exit 2
}
[[ $# -ge 1 && $1 =~ ^[1-9][0-9]*$ ]] || usage
runs=$1
preset=${2:-linux}
regex=${3:-}
shift $(($# < 3 ? $# : 3))
case $preset in linux | sanitize | web | windows) ;; *) usage ;; esac

build="build/$preset"
out="$build/repeat/$(date -u +%Y%m%d-%H%M%S)-$$"
mkdir -p "$out"
echo "each run's log and report in $out"

# What the test command installs first, so that a fresh machine can run it.
scripts/setup.sh
cmake --preset "$preset" >"$out/configure.log"
cmake --build --preset "$preset" -j "$(nproc 2>/dev/null || echo 2)" >"$out/build.log"

filter=()
[[ -n $regex ]] && filter=(-R "$regex")

for ((run = 1; run <= runs; run++)); do
    junit="$PWD/$out/run-$run.xml"
    status=0
    if [[ $preset == windows ]]; then
        # As the test command runs them: one at a time in the build's prefix,
        # on a display for the window tests.
        xvfb-run -a -s "-screen 0 1024x768x24" \
            ctest --preset windows --output-junit "$junit" "${filter[@]}" "$@" \
            >"$out/run-$run.log" 2>&1 || status=$?
        WINEPREFIX="$PWD/$build/wineprefix" wineserver -k 2>/dev/null || true
    else
        ctest --preset "$preset" -j "$(nproc 2>/dev/null || echo 2)" --output-junit "$junit" \
            "${filter[@]}" "$@" >"$out/run-$run.log" 2>&1 || status=$?
    fi
    echo "run $run of $runs: $(grep -E '^[0-9]+% tests passed' "$out/run-$run.log" || echo "ctest status $status")"
done

# The tally, from each run's JUnit report.
/usr/bin/python3 - "$out" "$runs" <<'EOF'
import os
import sys
import xml.etree.ElementTree as ET

out, runs = sys.argv[1], int(sys.argv[2])
failed, seen, kept = {}, {}, {}
for run in range(1, runs + 1):
    path = os.path.join(out, f"run-{run}.xml")
    if not os.path.exists(path):
        print(f"run {run}: no report (see {out}/run-{run}.log)")
        continue
    for case in ET.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        seen[name] = seen.get(name, 0) + 1
        if case.get("status") == "fail" or case.find("failure") is not None:
            failed[name] = failed.get(name, 0) + 1
            if name not in kept:
                kept[name] = os.path.join(out, f"first-failure-{name}.log")
                with open(kept[name], "w") as log:
                    log.write(f"run {run}\n{case.findtext('system-out') or ''}")
width = max((len(name) for name in seen), default=10)
print(f"\n{'suite':<{width}}  failed / runs")
for name in sorted(seen):
    print(f"{name:<{width}}  {failed.get(name, 0):>6} / {seen[name]}")
for name in sorted(kept):
    print(f"{name}: first failure's output in {kept[name]}")
sys.exit(1 if failed or not seen else 0)
EOF
