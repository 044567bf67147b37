#!/usr/bin/env bash
# Builds the page and measures it against a bare page with the same texts
# (bench/web/page_bench.mjs); options go to it.
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/setup.sh
. scripts/build.sh
echo "== Browser build (WebAssembly)" >&2
build web --target memory-types-page memory-types-single >/dev/null
exec node bench/web/page_bench.mjs "$@"
