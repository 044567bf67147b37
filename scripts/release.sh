#!/usr/bin/env bash
# Builds the release of this commit into dist/: the Windows executable and
# its installer package, the Debian package, the page as one HTML file and as
# a zip of the served folder, README.txt and SHA256SUMS. One commit gives the
# same bytes from any folder at any time: every time in them is
# SOURCE_DATE_EPOCH, else the last commit's.
#
# Signing: with MEMORY_TYPES_SIGNING_CERT (a PKCS#12 file) and
# MEMORY_TYPES_SIGNING_PASSWORD set, the executable and the package are
# signed (scripts/sign.sh); without them they are left unsigned.
set -euo pipefail
if [ -n "${MEMORY_TYPES_SIGNING_CERT:-}" ]; then
    # Given from where the command was started.
    MEMORY_TYPES_SIGNING_CERT=$(realpath -e -- "$MEMORY_TYPES_SIGNING_CERT") ||
        { echo "release: no certificate file $MEMORY_TYPES_SIGNING_CERT" >&2; exit 1; }
    [ -n "${MEMORY_TYPES_SIGNING_PASSWORD+set}" ] ||
        { echo "release: MEMORY_TYPES_SIGNING_PASSWORD is not set (it may be empty)" >&2; exit 1; }
    export MEMORY_TYPES_SIGNING_CERT
fi
cd "$(dirname "$0")/.."

# The version for README.txt and the package's name, from the project's own
# line; anything but one version stops the release before it builds.
version=$(sed -nE 's/^project\(memory-types VERSION ([^ )]*).*/\1/p' CMakeLists.txt)
if ! [[ $version =~ ^[0-9]+(\.[0-9]+){0,3}$ ]]; then
    echo "release: no version read from CMakeLists.txt: expected one line" \
        "'project(memory-types VERSION 1.2.3 ...)', read '$(printf '%s' "$version" | tr '\n' ' ')'" >&2
    exit 1
fi

# The distribution's packages only: the browser suites' npm packages are for
# the tests, and the release runs none.
scripts/setup.sh --no-test-packages

if [ -n "$(git status --porcelain)" ]; then
    echo "release: the tree is not clean; commit or remove these first:" >&2
    git status --short >&2
    exit 1
fi

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
jobs=$(nproc 2>/dev/null || echo 2)
build=$PWD/build/release
dist=$PWD/dist
rm -rf "$build" "$dist"
mkdir -p "$build"
install -d -m 0755 "$dist"

signing=
if [ -n "${MEMORY_TYPES_SIGNING_CERT:-}" ]; then
    signing=yes
else
    echo "release: MEMORY_TYPES_SIGNING_CERT is not set: memory-types.exe and memory-types.msi are not signed"
fi

windows() {
    local dir=$build/windows payload=()
    [ -z "$signing" ] || payload=(-DMEMORY_TYPES_MSI_EXECUTABLE="$dir/signed/memory-types.exe")
    cmake --preset windows -B "$dir" "${payload[@]}"
    cmake --build "$dir" -j "$jobs" --target memory-types
    if [ -n "$signing" ]; then
        # Signed before it is packed, so that the installed file is signed too.
        mkdir -p "$dir/signed"
        cp "$dir/memory-types.exe" "$dir/signed/"
        scripts/sign.sh "$dir/signed/memory-types.exe"
        cmake --build "$dir" -j "$jobs" --target memory-types-msi
        scripts/sign.sh "$dir/memory-types.msi"
        cp "$dir/signed/memory-types.exe" "$dir/memory-types.msi" "$dist/"
    else
        cmake --build "$dir" -j "$jobs" --target memory-types-msi
        cp "$dir/memory-types.exe" "$dir/memory-types.msi" "$dist/"
    fi
}

linux() {
    local dir=$build/linux
    # The package needs only the program and its documents, not every test.
    cmake --preset linux -B "$dir" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
    cmake --build "$dir" -j "$jobs" --target memory-types memory_types_linux_docs
    (cd "$dir" && cpack -G DEB)
    cp "$dir"/memory-types_*.deb "$dist/"
}

web() {
    local dir=$build/web
    # The web preset's environment, which a build outside the preset's own
    # folder does not get from it.
    export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
    cmake --preset web -B "$dir"
    cmake --build "$dir" -j "$jobs" --target memory-types-page memory-types-single
    cp "$dir/single/memory-types.html" "$dist/"
    # The served folder as memory-types/ in a zip, its names in order and
    # its modes fixed; strip-nondeterminism then gives every entry
    # SOURCE_DATE_EPOCH and drops zip's extra fields.
    local staging=$build/web-zip
    rm -rf "$staging" && mkdir -p "$staging"
    cp -r "$dir/page" "$staging/memory-types"
    # Plain files, none executable (the linker marks the .wasm so).
    find "$staging" -type d -exec chmod 0755 {} + -o -type f -exec chmod 0644 {} +
    rm -f "$dist/memory-types-web.zip"
    (cd "$staging" && find memory-types | LC_ALL=C sort | zip -X -9 -q -@ "$dist/memory-types-web.zip")
    strip-nondeterminism -T "$SOURCE_DATE_EPOCH" "$dist/memory-types-web.zip"
}

# The three builds side by side, each with its own log.
pids=()
for part in windows linux web; do
    ("$part" >"$build/$part.log" 2>&1) &
    pids+=("$!:$part")
done
failed=
for entry in "${pids[@]}"; do
    if ! wait "${entry%%:*}"; then
        part=${entry#*:}
        echo "release: the $part build failed; the end of $build/$part.log:" >&2
        tail -n 30 "$build/$part.log" >&2
        failed=yes
    fi
done
[ -z "$failed" ] || exit 1

deb=memory-types_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$dist/$deb" ]; then
    echo "release: the Debian package is not $deb, the version read from CMakeLists.txt:" \
        "$(cd "$dist" && ls -- *.deb)" >&2
    exit 1
fi
# For Notepad on older Windows too: a byte-order mark and CR LF line ends.
{
    printf '\357\273\277'
    sed -e "s/@VERSION@/$version/g" -e "s/@DEB@/$deb/g" -e 's/$/\r/' resources/release/README.txt.in
} >"$dist/README.txt"

cd "$dist"
files=(memory-types.exe memory-types.msi "$deb" memory-types.html memory-types-web.zip README.txt)
sha256sum "${files[@]}" >SHA256SUMS
# The modes too are the same whatever the builder's umask.
chmod 0644 "${files[@]}" SHA256SUMS
touch -d "@$SOURCE_DATE_EPOCH" "${files[@]}" SHA256SUMS
echo "release: $dist"
cat SHA256SUMS
