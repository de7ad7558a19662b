#!/bin/sh
# Installs the Debian packages Quillor builds, tests and runs with.
# Idempotent: says nothing and does nothing when everything is already there.
set -e
PACKAGES="cmake ninja-build g++ pkg-config
 libgtest-dev libgmock-dev libbenchmark-dev
 libpugixml-dev nlohmann-json3-dev libpng-dev libfreetype-dev zlib1g-dev
 libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
 libcairo2-dev lame fonts-comfortaa
 default-jdk-headless xvfb xauth
 clang libclang-rt-14-dev"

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
$SUDO apt-get update -qq >/dev/null
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
