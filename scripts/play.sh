#!/bin/sh
# Sets up, builds and starts the game: a window when a display is there, otherwise the
# headless demo that plays the first levels and tells what happened.
set -e
cd "$(dirname "$0")/.."
case "$1" in
    -h|--help)
        echo "usage: scripts/play.sh [game options]"
        echo "Builds the game into build-release/ and starts it: build-release/quillor in a window"
        echo "when there is a display, otherwise build-release/quillor-demo; after this,"
        echo "build-release/quillor --help lists the game options and build-release/tools/quillor-sim"
        echo "replays recorded sessions headless."
        echo "scripts/play.sh --web [--port=N] builds the browser version into build-web/site and serves"
        echo "it on 127.0.0.1, printing the address."
        exit 0 ;;
    --web) shift; exec scripts/web.sh --serve "$@" ;;
esac
scripts/setup.sh
cmake --preset release >/dev/null
# Only what playing needs: the game, the headless demo and the simulator that replays a
# recorded session (not the tests and benchmarks that scripts/test.sh builds).
cmake --build --preset release --target quillor quillor-demo quillor-sim
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    exec build-release/quillor "$@"
fi
exec build-release/quillor-demo "$@"
