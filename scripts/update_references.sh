#!/bin/sh
# Rewrites the desktop game's reference screenshots (tests/desktop/reference) from the current
# build: run after a change that is meant to alter what the screens look like.
set -e
cd "$(dirname "$0")/.."
case "$1" in
    -h|--help) echo "usage: scripts/update_references.sh   (builds, then reshoots home, board, level complete)"; exit 0 ;;
esac
cmake --preset default >/dev/null
cmake --build --preset default --target quillor_desktop_test
QUILLOR_UPDATE_REFERENCES=1 build/tests/quillor_desktop_test --gtest_filter='DesktopTest.ScreensMatchTheirReferencePictures'
echo "references written to tests/desktop/reference"
