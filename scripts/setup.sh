#!/bin/sh
# Installs the Debian packages Quillor builds, tests and runs with, the deb-src entry the web
# build fetches its library sources through, and the web tests' browser driver (npm);
# `scripts/setup.sh arm64` also the ARM64 cross compiler, the arm64 builds of the game's libraries
# and qemu-user to run them.
# Idempotent: says nothing and does nothing when everything is already there.
set -e
case "$1" in
    -h|--help) echo "usage: scripts/setup.sh [arm64]   (installs the missing Debian packages)"; exit 0 ;;
    ""|arm64) ;;
    *) echo "scripts/setup.sh: unknown argument \`$1\` (want nothing or arm64)" >&2; exit 2 ;;
esac
PACKAGES="cmake ninja-build g++ pkg-config
 libgtest-dev libgmock-dev libbenchmark-dev
 libpugixml-dev nlohmann-json3-dev libpng-dev libfreetype-dev zlib1g-dev
 libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
 libcairo2-dev lame fonts-comfortaa optipng webp
 default-jdk-headless xvfb xauth
 clang libclang-rt-14-dev
 emscripten node-acorn chromium dpkg-dev xauth"
ARM64_PACKAGES="g++-aarch64-linux-gnu qemu-user
 libgtest-dev:arm64 libgmock-dev:arm64 libpugixml-dev:arm64 libpng-dev:arm64
 libfreetype-dev:arm64 zlib1g-dev:arm64"
[ "$1" = arm64 ] && PACKAGES="$PACKAGES $ARM64_PACKAGES"
root=$(cd "$(dirname "$0")/.." && pwd)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Other installs may hold the package lock for a while: wait for it instead of failing.
APT="$SUDO apt-get -o DPkg::Lock::Timeout=600 -o Acquire::Lock::Timeout=600"

# The web build compiles zlib, FreeType and pugixml from Debian's own sources
# (apt-get source), from the archive the machine already uses.
src_list=/etc/apt/sources.list.d/quillor-debian-src.sources
need_update=""
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$codename" "$codename" | $SUDO tee "$src_list" >/dev/null
    need_update=1
fi
# arm64 packages come from the same archive once dpkg knows the architecture (and the package
# lists are fetched again).
if [ "$1" = arm64 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $SUDO dpkg --add-architecture arm64
    need_update=1
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
# npm comes with Node.js on some machines; only a machine without it gets Debian's.
command -v npm >/dev/null 2>&1 || missing="$missing npm"

if [ -n "$missing" ]; then
    echo "setup: installing$missing"
    $APT update -qq >/dev/null
    need_update=""
    # shellcheck disable=SC2086
    $APT install -y -qq --no-install-recommends $missing >/dev/null
fi
[ -n "$need_update" ] && $APT update -qq >/dev/null

# The web tests drive the system's Chromium through puppeteer-core (it downloads no browser).
if [ ! -f "$root/platform/web/node_modules/.package-lock.json" ] ||
   [ "$root/platform/web/package-lock.json" -nt "$root/platform/web/node_modules/.package-lock.json" ]; then
    echo "setup: installing the web tests' npm packages"
    (cd "$root/platform/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
exit 0
