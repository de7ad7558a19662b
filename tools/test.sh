#!/bin/sh
# Sets up, builds and runs every test. `tools/test.sh asan` does the same in the
# sanitizer build (ASan + UBSan).
set -e
cd "$(dirname "$0")/.."
preset="${1:-default}"
case "$preset" in
    -h|--help) echo "usage: tools/test.sh [default|asan|tsan]"; exit 0 ;;
esac
tools/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
