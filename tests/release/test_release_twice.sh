#!/usr/bin/env bash
# The release command run twice on this commit, one run after the other, in
# two fresh clones at paths of different lengths, under different time zones
# and umasks, and with no network: every file in dist/ must be the same, byte
# for byte and mode for mode; the checksums must hold; without a certificate
# it must say once that nothing is signed; the browser suites' packages, which
# come from the network, must not have been installed.
# Usage: test_release_twice.sh SOURCE_TREE
set -u
source_tree=$1

# A network namespace of the run's own, with no way out: as root, or as a user
# through a user namespace of its own.
offline=(unshare --net)
[[ $(id -u) == 0 ]] || offline=(unshare --map-root-user --net)
if ! "${offline[@]}" true 2>/dev/null; then
    echo "SKIPPED: release_twice_the_same_bytes: cannot take a run off the network here" \
        "(${offline[*]} fails)"
    exit 77
fi

commit=$(git -C "$source_tree" rev-parse HEAD) || exit 1
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh" release
echo "release of $commit, twice"

# run NAME FOLDER TZ UMASK: clones the commit into FOLDER and runs the
# release there, off the network.
run() {
    local name=$1 folder=$2 zone=$3 mask=$4
    git clone -q --no-checkout "$source_tree" "$folder" &&
        git -C "$folder" checkout -q --detach "$commit" || return 1
    local started=$SECONDS
    (cd "$folder" && umask "$mask" && "${offline[@]}" env -u SOURCE_DATE_EPOCH \
        -u MEMORY_TYPES_SIGNING_CERT -u MEMORY_TYPES_SIGNING_PASSWORD TZ="$zone" \
        scripts/release.sh) >"$work/$name.log" 2>&1
    local status=$?
    echo "$name: exit $status after $((SECONDS - started)) s in $folder (TZ=$zone, umask $mask)"
    return $status
}

first=$work/a
second=$work/second/with/a/longer/path
run first "$first" UTC 022 || { tail -n 40 "$work/first.log"; exit 1; }
# The umask of many a desktop's users, which leaves new files group-writable.
run second "$second" Pacific/Kiritimati 002 || { tail -n 40 "$work/second.log"; exit 1; }

expected="README.txt
SHA256SUMS
memory-types-web.zip
memory-types.exe
memory-types.html
memory-types.msi
memory-types_$(sed -nE 's/^project\(memory-types VERSION ([0-9.]+) .*/\1/p' "$first/CMakeLists.txt")_amd64.deb"
for tree in "$first" "$second"; do
    listed=$(cd "$tree/dist" && LC_ALL=C ls -1)
    [[ "$listed" == "$expected" ]] || fail "dist/ of $tree holds other files: $listed"
done

for file in $expected; do
    if cmp -s "$first/dist/$file" "$second/dist/$file"; then
        echo "same bytes: $file"
    else
        fail "$file differs between the two runs"
        cmp "$first/dist/$file" "$second/dist/$file" | head -n 1
    fi
    for tree in "$first" "$second"; do
        mode=$(stat -c %a "$tree/dist/$file")
        [[ $mode == 644 ]] || fail "$file is $mode in $tree/dist, not 644"
    done
done
for tree in "$first" "$second"; do
    [[ ! -e $tree/tests/web/node_modules ]] || fail "the release in $tree installed the test packages"
done

(cd "$first/dist" && sha256sum --quiet -c SHA256SUMS) || fail "the checksums do not hold"
sums=$(cut -d' ' -f3 "$first/dist/SHA256SUMS" | LC_ALL=C sort)
[[ "$sums" == "$(grep -vx SHA256SUMS <<<"$expected")" ]] || fail "SHA256SUMS lists: $sums"
for file in $expected; do
    [[ $file == README.txt ]] || grep -qF "$file" "$first/dist/README.txt" ||
        fail "README.txt does not mention $file"
done

for name in first second; do
    notices=$(grep -c "not signed" "$work/$name.log")
    [[ $notices == 1 ]] || fail "the $name run said $notices times that nothing is signed"
done
for file in memory-types.exe memory-types.msi; do
    if osslsigncode extract-signature -in "$first/dist/$file" -out "$work/signature" >/dev/null 2>&1; then
        fail "$file carries a signature without a certificate given"
    fi
done

end_checks
echo "two releases of $commit, the same bytes"
