#!/bin/sh
# Runs every benchmark program in bench/ (release build) plus the desktop game's peak memory, and
# prints one table: figure, target, measured, ratio (measured / target; above 1 misses).
# `tools/bench.sh --help` for the options.
set -e
cd "$(dirname "$0")/.."
preset=release
case "$1" in
    -h|--help)
        cat <<'USAGE'
usage: tools/bench.sh [--no-build]

Builds the release preset (build-release/), runs every build-release/bench/*_bench with JSON
output into build-release/bench_results/, measures the peak resident memory of the desktop game
playing the first-session script under its own Xvfb, and prints the table of figures against
their targets. Exit status 0 when every figure meets its target, 1 otherwise.
USAGE
        exit 0 ;;
    --no-build) nobuild=1 ;;
esac
if [ -z "$nobuild" ]; then
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"${BENCH_JOBS:-2}"
    CMAKE_BUILD_PARALLEL_LEVEL="${BENCH_JOBS:-2}" tools/web.sh  # web_bench measures the browser build
fi
out="build-$preset/bench_results"
mkdir -p "$out"
for b in build-$preset/bench/*_bench; do
    name=$(basename "$b")
    echo "bench.sh: $name" >&2
    "$b" --benchmark_format=json --benchmark_out="$out/$name.json" --benchmark_out_format=json >/dev/null 2>"$out/$name.log" ||
        echo "bench.sh: $name failed, see $out/$name.log" >&2
done

# The desktop game's peak memory: the whole first session replayed in a window.
echo "bench.sh: desktop peak memory" >&2
if [ -x "build-$preset/quillor" ]; then
    display=":$((90 + $$ % 9))"
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    rm -f "$out/desktop.store"
    DISPLAY="$display" /usr/bin/time -f "%M" -o "$out/desktop_peak_kb" "build-$preset/quillor" --fast --mute \
        --store "$out/desktop.store" --replay tests/sim/game/first_session.sim \
        --screenshot "$out/desktop_end.png" --after 30 >/dev/null 2>"$out/desktop.log" || true
    kill "$xvfb" 2>/dev/null || true
fi

python3 - "$out" <<'PY'
import json, os, sys
out = sys.argv[1]
def load(name):
    try:
        with open(os.path.join(out, name + ".json")) as f:
            return json.load(f)["benchmarks"]
    except Exception:
        return []
def pick(prog, prefix, field="real_time", unit_to=None):
    vals = []
    for b in load(prog):
        if b.get("run_type") == "aggregate" or not b["name"].startswith(prefix):
            continue
        v = b.get(field)
        if v is None:
            continue
        if unit_to:
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
            v = v * scale / unit_to
        vals.append(v)
    return max(vals) if vals else None
US, MS, S = 1e-6, 1e-3, 1.0
desktop = None
try:
    desktop = int(open(os.path.join(out, "desktop_peak_kb")).read().split()[-1]) / 1024
except Exception:
    pass
web_frame = pick("web_bench", "BM_WebBuildInTheBrowser", field="frame_ms")
desktop_frame = pick("sdl_frame_bench", "BM_GameFrameAgainstPlainLoop", field="game_ms")
web_ratio = web_frame / desktop_frame if web_frame and desktop_frame else None
rows = [
    ("headless frame, 500 animated sprites", 50, "us", pick("engine_frame_bench", "BM_HeadlessFrame500Sprites", unit_to=US)),
    ("level read, first of a process (file opened by entry)", 2, "ms", pick("level_bench", "BM_FirstLevelReadOfAProcess", unit_to=MS)),
    ("level read, later ones (opened file kept)", 2, "ms", pick("level_bench", "BM_LoadLevelKeptFile", unit_to=MS)),
    ("board set-up (largest level)", 5, "ms", pick("play_board_bench", "BM_OpenLargestLevel", unit_to=MS)),
    ("one swipe resolution (slowest case)", 20, "us", pick("play_swipe_bench", "BM_Swipe", unit_to=US)),
    ("solver, every level", 60, "s", pick("level_bench", "BM_SolveEveryLevel", unit_to=S)),
    ("desktop frame / plain SDL loop", 1.15, "x", pick("sdl_frame_bench", "BM_GameFrameAgainstPlainLoop", field="ratio")),
    ("start-up to the first splash frame, headless", 300, "ms", pick("startup_bench", "BM_StartUpToFirstSplashFrame", unit_to=MS)),
    ("peak resident memory, headless session", 60, "MB", pick("startup_bench", "BM_PeakResidentFirstSession", field="peak_mb")),
    ("peak resident memory, desktop session", 150, "MB", desktop),
    ("web: load to the first frame (127.0.0.1)", 3000, "ms", pick("web_bench", "BM_WebBuildInTheBrowser", field="load_ms")),
    ("web: download, gzip", 8, "MB", pick("web_bench", "BM_WebBuildInTheBrowser", field="download_gzip_mb")),
    ("web frame / desktop frame, heaviest board", 2, "x", web_ratio),
    ("web: peak resident memory, page's renderer", 400, "MB", pick("web_bench", "BM_WebBuildInTheBrowser", field="renderer_peak_mb")),
]
w = max(len(r[0]) for r in rows)
print(f"{'figure':<{w}}  {'target':>10}  {'measured':>10}  {'ratio':>6}")
missed = 0
for name, target, unit, got in rows:
    if got is None:
        print(f"{name:<{w}}  {target:>8g} {unit:<2} {'n/a':>10}  {'-':>6}")
        missed += 1
        continue
    ratio = got / target
    missed += ratio > 1
    print(f"{name:<{w}}  {target:>8g} {unit:<2}{got:>10.3g}  {ratio:>6.2f}{'  MISSES' if ratio > 1 else ''}")
sys.exit(1 if missed else 0)
PY
