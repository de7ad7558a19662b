#!/bin/sh
# Sets up, builds and starts the game: a window when a display is there, otherwise the
# headless demo that plays the first levels and tells what happened.
set -e
cd "$(dirname "$0")/.."
case "$1" in
    -h|--help) echo "usage: tools/play.sh [game options]   (see build/quillor --help)"
               echo "       tools/play.sh --web [--port=N]   build the browser version and serve it on 127.0.0.1"; exit 0 ;;
    --web) shift; exec tools/web.sh --serve "$@" ;;
esac
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    exec build-release/quillor "$@"
fi
exec build-release/quillor-demo "$@"
