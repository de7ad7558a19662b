#!/bin/sh
# Builds the game for web browsers into build-web/site: our page (index.html), quillor.js and
# quillor.wasm (emscripten), the game's files in three packs with their list, the manifest, the
# icons and the service worker (platform/web/site.mjs); beside it the level editor, editor.html.
#   scripts/web.sh            build (the toolchain and Debian sources are set up first)
#   scripts/web.sh --serve    build, then serve build-web/site on 127.0.0.1 and print the address
#   scripts/web.sh --no-build --serve   serve what is there (gzip, ETag and Last-Modified, 304s)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-web"
serve=0 build=1 port=${QUILLOR_WEB_PORT:-8080}
for a in "$@"; do
    case "$a" in
        --serve) serve=1 ;;
        --no-build) build=0 ;;
        --port=*) port=${a#--port=} ;;
        -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "web.sh: unknown option $a (see --help)" >&2; exit 2 ;;
    esac
done
export NODE_PATH=/usr/share/nodejs
# emscripten keeps what it makes on first use inside the build folder, never in $HOME.
export EM_CACHE="$out/emcache"

if [ "$build" = 1 ]; then
    "$root/scripts/setup.sh"
    sources="$out/debian-src"
    mkdir -p "$sources"
    for p in zlib freetype pugixml; do
        if ! ls -d "$sources/$p"-*/ >/dev/null 2>&1; then
            echo "web.sh: fetching the Debian source of $p"
            (cd "$sources" && apt-get source -qq "$p" >/dev/null 2>&1) || {
                echo "web.sh: apt-get source $p failed (is the deb-src entry there? scripts/setup.sh adds it)" >&2; exit 1; }
        fi
    done
    if [ ! -d "$EM_CACHE/sysroot" ]; then
        # Debian's emscripten ships its system libraries built (its cache is frozen: nothing
        # is compiled on first use); a linked copy here keeps emscripten's own writes (its
        # lock file) out of /usr, so a user who is not root builds too.
        mkdir -p "$EM_CACHE"
        cp -al /usr/share/emscripten/cache/. "$EM_CACHE/" 2>/dev/null || cp -a /usr/share/emscripten/cache/. "$EM_CACHE/"
    fi
    [ -f "$out/build.ninja" ] || emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQUILLOR_WEB_SOURCES="$sources" >"$out/configure.log" 2>&1 || { cat "$out/configure.log" >&2; exit 1; }
    echo "web.sh: compiling (emscripten)"
    cmake --build "$out" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target quillor editor_core sound_core
    node "$root/platform/web/site.mjs" "$root/assets" "$out/site"
    # Scripts that web tests once wrote here would be published by --serve: the site holds only
    # the game (the tests now serve a copy of it with their scripts).
    rm -f "$out/site/"*.sim
    echo "web.sh: built $out/site ($(du -sk "$out/site" | cut -f1) KB)"
fi
if [ "$serve" = 1 ]; then
    exec node "$root/platform/web/serve.mjs" "$out/site" "$port"
fi
