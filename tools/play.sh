#!/bin/sh
# Sets up, builds and starts the game: a window when a display is there, otherwise the
# headless demo that plays the first levels and tells what happened.
set -e
cd "$(dirname "$0")/.."
case "$1" in
    -h|--help) echo "usage: tools/play.sh [game options]   (see build/quillor --help)"; exit 0 ;;
esac
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    exec build-release/quillor "$@"
fi
exec build-release/quillor-demo "$@"
