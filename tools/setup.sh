#!/bin/sh
# Installs the Debian packages Quillor builds, tests and runs with; `tools/setup.sh arm64` also
# the ARM64 cross compiler, the arm64 builds of the game's libraries and qemu-user to run them.
# Idempotent: says nothing and does nothing when everything is already there. Other installs may
# run at the same moment: apt waits for their locks instead of failing.
set -e
case "$1" in
    -h|--help) echo "usage: tools/setup.sh [arm64]   (installs the missing Debian packages)"; exit 0 ;;
    ""|arm64) ;;
    *) echo "tools/setup.sh: unknown argument \`$1\` (want nothing or arm64)" >&2; exit 2 ;;
esac
PACKAGES="cmake ninja-build g++ pkg-config
 libgtest-dev libgmock-dev libbenchmark-dev
 libpugixml-dev nlohmann-json3-dev libpng-dev libfreetype-dev zlib1g-dev
 libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
 libcairo2-dev lame fonts-comfortaa
 default-jdk-headless xvfb xauth
 clang libclang-rt-14-dev"
ARM64_PACKAGES="g++-aarch64-linux-gnu qemu-user
 libgtest-dev:arm64 libgmock-dev:arm64 libpugixml-dev:arm64 libpng-dev:arm64
 libfreetype-dev:arm64 zlib1g-dev:arm64"
[ "$1" = arm64 ] && PACKAGES="$PACKAGES $ARM64_PACKAGES"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "setup: installing$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
APT="apt-get -o DPkg::Lock::Timeout=600"
# arm64 packages come from the same archive once dpkg knows the architecture; the update below
# then fetches its package lists.
if [ "$1" = arm64 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $SUDO dpkg --add-architecture arm64
fi
$SUDO $APT update -qq >/dev/null
# shellcheck disable=SC2086
$SUDO $APT install -y -qq --no-install-recommends $missing >/dev/null
