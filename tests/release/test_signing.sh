#!/usr/bin/env bash
# scripts/sign.sh with a throw-away certificate made here with openssl: the
# executable and the installer package signed, each signature checked by
# osslsigncode against that certificate (and refused against another one),
# no time stamp in it, the same bytes from a second signing; a wrong password
# fails and leaves the file as it was.
# Usage: test_signing.sh SIGN_SCRIPT EXE MSI
set -u
sign=$1
shift
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh" signing

# certificate NAME: a self-signed code-signing certificate and its PKCS#12 file.
certificate() {
    openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=$1/O=A school" \
        -addext "extendedKeyUsage=codeSigning" -keyout "$work/$1.key" -out "$work/$1.pem" \
        2>/dev/null &&
        openssl pkcs12 -export -inkey "$work/$1.key" -in "$work/$1.pem" -out "$work/$1.p12" \
            -passout pass:"a password of $1"
}
certificate publisher || exit 1
certificate stranger || exit 1

export MEMORY_TYPES_SIGNING_CERT=$work/publisher.p12 SOURCE_DATE_EPOCH=1700000000
for original in "$@"; do
    name=$(basename "$original")
    cp "$original" "$work/$name"
    cp "$original" "$work/again-$name"
    MEMORY_TYPES_SIGNING_PASSWORD="a password of publisher" \
        "$sign" "$work/$name" "$work/again-$name" >/dev/null || { fail "$name: not signed"; continue; }

    checked=$(osslsigncode verify -CAfile "$work/publisher.pem" -in "$work/$name" 2>&1) ||
        fail "$name: the signature does not verify against the certificate: $checked"
    grep -q "Signature verification: ok" <<<"$checked" || fail "$name: no verified signature"
    grep -q "Timestamp is not available" <<<"$checked" || fail "$name: the signature has a time stamp"
    grep -q "Signing time: Nov 14 22:13:20 2023 GMT" <<<"$checked" ||
        fail "$name: the signing time is not SOURCE_DATE_EPOCH"
    grep -q "Subject: /CN=publisher/O=A school" <<<"$checked" ||
        fail "$name: not signed by the given certificate"
    if osslsigncode verify -CAfile "$work/stranger.pem" -in "$work/$name" >/dev/null 2>&1; then
        fail "$name: the signature verifies against another certificate too"
    fi
    cmp -s "$work/$name" "$work/again-$name" || fail "$name: two signings give different bytes"
    cmp -s "$work/$name" "$original" && fail "$name: signing left the file as it was"

    cp "$original" "$work/wrong-$name"
    if MEMORY_TYPES_SIGNING_PASSWORD="not the password" "$sign" "$work/wrong-$name" \
        >/dev/null 2>&1; then
        fail "$name: signed with a wrong password"
    fi
    cmp -s "$work/wrong-$name" "$original" || fail "$name: a failed signing changed the file"
    echo "$name: signed by CN=publisher, no time stamp, the same bytes twice"
done

end_checks
