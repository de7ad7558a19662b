#!/bin/sh
# Sets up, builds and runs every test. `scripts/test.sh asan` does the same in the sanitizer build
# (ASan + UBSan); `scripts/test.sh arm64` cross-builds the game for ARM64, runs its tests under
# qemu-user and compares it with the desktop build (which it builds first where needed).
# Arguments after the preset go to ctest (`scripts/test.sh arm64 -R same_end_state` runs only those).
set -e
cd "$(dirname "$0")/.."
preset="${1:-default}"
[ $# -gt 0 ] && shift
case "$preset" in
    -h|--help) echo "usage: scripts/test.sh [default|asan|tsan|arm64] [CTEST ARGUMENTS...]"; exit 0 ;;
esac
if [ "$preset" = arm64 ]; then
    scripts/setup.sh arm64
    # The ARM64 tests compare with these desktop programs.
    cmake --preset default >/dev/null
    cmake --build --preset default --target quillor-sim level-replay quillor_jni
else
    scripts/setup.sh
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" "$@"
