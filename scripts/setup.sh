#!/usr/bin/env bash
# Installs the system packages that building and testing need and that are
# missing. As root it runs apt-get; otherwise it uses sudo when that needs no
# password, and else prints the exact command to run. Then it installs the
# browser suite's driver from its lock file, when that has changed, from the
# npm registry; with --no-test-packages it leaves that out, for the commands
# that run no test.
set -euo pipefail
cd "$(dirname "$0")/.."

test_packages=yes
case "${1:-}" in
    "") ;;
    --no-test-packages) test_packages= ;;
    *) echo "usage: scripts/setup.sh [--no-test-packages]" >&2; exit 2 ;;
esac

packages=(
    # build
    cmake g++ make pkg-config
    qt6-base-dev libgl-dev libfontconfig-dev googletest libgtest-dev
    # the benchmarks' map watcher, built with everything (bench/run.sh also uses valgrind)
    libxcb1-dev
    # the window's font: "Times New Roman" resolves to the metric-compatible Liberation Serif
    fonts-liberation2
    # a display, a window manager and a session bus for the end-to-end suites
    xvfb xauth openbox xdotool x11-utils wmctrl dbus dbus-x11 imagemagick python3 python3-pil
    # the suites' one scan of the running processes
    python3-psutil
    # the accessibility bus and the client library that screen readers use
    at-spi2-core python3-pyatspi
    # a screen reader, whose speech one suite reads from its debug log
    orca
    # Qt's own words in Bulgarian (a context menu, a message box's buttons)
    qt6-translations-l10n
    # a Wayland compositor and Qt's Wayland plug-in, for the suite that runs under them
    weston qt6-wayland
    # Qt's GTK platform theme, which hands GTK's dark theme to the window in one suite
    qt6-gtk-platformtheme
    # the file-system watch and the leak check of the end-to-end suites
    strace valgrind
    # the benchmarks' peers of the window: in GTK 3 (C) and in Tkinter
    libgtk-3-dev python3-tk
    # setpriv, with which the harness ties what it starts to its own life
    util-linux
    # the desktop files and the Debian package, and the validators that check them
    dpkg-dev desktop-file-utils appstream lintian gzip
    # the served page's zip in the release, with its times, modes and order fixed
    zip strip-nondeterminism
    # the Windows build: the i686 cross compiler, Wine (32-bit) to run its tests, and the
    # Linux readers of its resources (wrestool from icoutils, exiftool)
    g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 icoutils libimage-exiftool-perl
    # the page: the WebAssembly compiler, node to run its tests and the driver's installer,
    # and the browser that the driver starts
    emscripten nodejs chromium
    # the page's other two engines, for the browser suites and the page bench: Firefox ESR
    # (driven over WebDriver BiDi), and WebKitGTK's driver with its MiniBrowser (on Xvfb,
    # given the focus with xdotool); Java for the Nu HTML checker, which comes from the npm
    # registry with the browser suites' driver
    firefox-esr webkit2gtk-driver default-jre-headless
    # the web servers that schools put the page on, which one browser suite starts itself
    # (Apache's program and modules alone, with the system's types: no second service on
    # port 80 beside nginx's)
    nginx apache2-bin media-types
    # the release: the Windows Installer package (wixl, the libmsi bindings that finish it,
    # msiinfo that reads it), signing (osslsigncode, and openssl for the test's certificate)
    wixl msitools gir1.2-libmsi-1.0 python3-gi osslsigncode openssl git
)
# A Node.js from elsewhere brings its own npm, and conflicts with Debian's.
command -v npm >/dev/null 2>&1 || packages+=(npm)
foreign_architectures=(i386)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$package")
done
for architecture in "${foreign_architectures[@]}"; do
    dpkg --print-foreign-architectures | grep -qx "$architecture" || missing+=("arch:$architecture")
done

# The browser suite's driver, exactly as the lock file pins it; npm ci starts
# from an empty node_modules, so it runs only when the lock file is newer
# than what it last installed.
install_node_modules() {
    local folder=tests/web
    [ -n "$test_packages" ] || return 0
    if [ "$folder/node_modules/.package-lock.json" -nt "$folder/package-lock.json" ]; then
        return 0
    fi
    echo "setup: npm ci in $folder"
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
}

if [ ${#missing[@]} -eq 0 ]; then
    install_node_modules
    exit 0
fi

run_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        sudo "$@"
    else
        return 126
    fi
}

to_install=()
arch_steps=()
for item in "${missing[@]}"; do
    case "$item" in
        arch:*) arch_steps+=("${item#arch:}") ;;
        *) to_install+=("$item") ;;
    esac
done

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! {
    for architecture in "${arch_steps[@]}"; do run_as_root dpkg --add-architecture "$architecture"; done
    run_as_root apt-get update -qq &&
        run_as_root apt-get install -y -qq --no-install-recommends "${to_install[@]}" >/dev/null
}; then
    echo "setup: cannot install as this user; run:" >&2
    for architecture in "${arch_steps[@]}"; do echo "  sudo dpkg --add-architecture $architecture" >&2; done
    echo "  sudo apt-get update && sudo apt-get install -y ${to_install[*]}" >&2
    exit 1
fi
install_node_modules
