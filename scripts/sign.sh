#!/usr/bin/env bash
# Signs Windows files in place (the executable, the installer package) with
# the certificate in MEMORY_TYPES_SIGNING_CERT, a PKCS#12 file, whose password
# is in MEMORY_TYPES_SIGNING_PASSWORD. No time-stamp server is asked: the
# signature carries SOURCE_DATE_EPOCH (else the last commit's time) as its
# signing time, so one file and one certificate always give the same bytes.
# Usage: scripts/sign.sh FILE...
set -euo pipefail

cert=${MEMORY_TYPES_SIGNING_CERT:?"MEMORY_TYPES_SIGNING_CERT must name a PKCS#12 file"}
[ -f "$cert" ] || { echo "sign: no certificate file $cert" >&2; exit 1; }
[ -n "${MEMORY_TYPES_SIGNING_PASSWORD+set}" ] ||
    { echo "sign: MEMORY_TYPES_SIGNING_PASSWORD is not set (it may be empty)" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "$0")" log -1 --format=%ct)}

for file in "$@"; do
    signed="$file.signed"
    # The password goes through a pipe, not the command line, which anyone
    # on the machine can read.
    printf '%s' "$MEMORY_TYPES_SIGNING_PASSWORD" |
        osslsigncode sign -pkcs12 "$cert" -readpass - -h sha256 -n "memory-types" \
            -time "$epoch" -in "$file" -out "$signed" >/dev/null
    mv "$signed" "$file"
    echo "sign: signed $file"
done
