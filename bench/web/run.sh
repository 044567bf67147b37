#!/usr/bin/env bash
# Builds the page and measures it against a bare page with the same texts
# (bench/web/page_bench.mjs), in Chromium, Firefox and WebKitGTK; options go
# to it. WebKitGTK's browser needs a display: without one, Xvfb gives it one.
set -euo pipefail
cd "$(dirname "$0")/../.."

# --help answers at once, without the build.
case " $* " in
    *" --help "* | *" -h "*) exec node bench/web/page_bench.mjs --help ;;
esac

scripts/setup.sh
. scripts/build.sh
echo "== Browser build (WebAssembly)" >&2
build web --target memory-types-page memory-types-single >/dev/null
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a node bench/web/page_bench.mjs "$@"
fi
exec node bench/web/page_bench.mjs "$@"
