#!/bin/sh
# Runs every benchmark program in bench/ (release build) plus the desktop game's peak memory, and
# prints one table: figure, target, measured, ratio (measured / target; above 1 misses).
# `scripts/bench.sh --help` for the options.
set -e
cd "$(dirname "$0")/.."
preset=release
case "$1" in
    -h|--help)
        cat <<'USAGE'
usage: scripts/bench.sh [--no-build]

Builds the release preset (build-release/), runs every build-release/bench/*_bench with JSON
output into build-release/bench_results/, measures the peak resident memory of the desktop game
playing the first-session script under its own Xvfb, and prints the table of figures against
their targets.

A benchmark states its target as its "target" counter, in the unit of the figure it is judged
by; every such target must have a row here. A row fails when its benchmark program failed, when
its benchmark is missing, reported an error or ran no iteration, when it measured nothing, or
when the figure is over the target. Cold figures come from fresh processes (exec) and are
medians; warm ones say so in their names.

Exit status 0 when every row meets its target, 1 otherwise.
USAGE
        exit 0 ;;
    --no-build) nobuild=1 ;;
    "") ;;
    *) echo "bench.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
esac
if [ -z "$nobuild" ]; then
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"${BENCH_JOBS:-2}"
    CMAKE_BUILD_PARALLEL_LEVEL="${BENCH_JOBS:-2}" scripts/web.sh  # web_bench measures the browser build
fi
out="build-$preset/bench_results"
rm -rf "$out"
mkdir -p "$out"
for b in build-$preset/bench/*_bench; do
    name=$(basename "$b")
    echo "bench.sh: $name" >&2
    if ! "$b" --benchmark_format=json --benchmark_out="$out/$name.json" --benchmark_out_format=json >/dev/null 2>"$out/$name.log"; then
        echo "bench.sh: $name failed, see $out/$name.log" >&2
        echo failed >"$out/$name.failed"
    fi
done

# The desktop game's peak memory: the first session replayed in a window up to its level-2 win
# (the desktop replay cannot restart the game, and its host keeps no log of host calls, so the
# script's restart and what follows, and its host-call checks, are left out). The run counts only
# when the game exits 0 (every expect of the script held), takes its closing screenshot (at 40 s
# of game time; the win comes at 34.6 s) and records the session's end state: level 2 won (the
# next level to play is 3) with the coins of two levels.
echo "bench.sh: desktop peak memory" >&2
if [ -x "build-$preset/quillor" ]; then
    display=":$((90 + $$ % 9))"
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    rm -f "$out/desktop.store" "$out/desktop_end.png" "$out/desktop_session.sim"
    awk '/^restart/ { exit } !/^expect host_calls/' tests/sim/game/first_session.sim >"$out/desktop_script.sim"
    status=0
    DISPLAY="$display" /usr/bin/time -f "%M" -o "$out/desktop_peak_kb" "build-$preset/quillor" --fast --mute \
        --store "$out/desktop.store" --replay "$out/desktop_script.sim" --record "$out/desktop_session.sim" \
        --screenshot "$out/desktop_end.png" --after 40 >/dev/null 2>"$out/desktop.log" || status=$?
    kill "$xvfb" 2>/dev/null || true
    echo "$status" >"$out/desktop_status"
fi

python3 - "$out" <<'PY'
import json, os, re, sys
out = sys.argv[1]
US, MS, S = 1e-6, 1e-3, 1.0
SCALE = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

def load(prog):
    """The program's benchmark entries, or the reason there are none."""
    if os.path.exists(os.path.join(out, prog + ".failed")):
        return None, f"{prog} failed (see {out}/{prog}.log)"
    try:
        with open(os.path.join(out, prog + ".json")) as f:
            return json.load(f)["benchmarks"], None
    except Exception as e:
        return None, f"{prog}: no results ({e})"

cache = {}
def entries(prog):
    if prog not in cache:
        cache[prog] = load(prog)
    return cache[prog]

def pick(prog, prefix, field="real_time", unit_to=None, target_field="target"):
    """(measured, target, problem): the slowest of the benchmarks named `prefix...`, each judged
    by its median over repetitions when it has them. `field` is real_time or a counter; the
    target is the benchmark's `target_field` counter ("target" unless a benchmark reports several
    figures), in the same unit as the field."""
    runs, problem = entries(prog)
    if runs is None:
        return None, None, problem
    mine = [b for b in runs if b.get("run_name", b["name"]).startswith(prefix) or b["name"].startswith(prefix)]
    if not mine:
        return None, None, f"{prog}: no benchmark {prefix}"
    for b in mine:
        if b.get("error_occurred"):
            return None, None, f"{b['name']}: {b.get('error_message', 'error')}"
    got, target = None, None
    for name in sorted({b.get("run_name", b["name"]) for b in mine}):
        group = [b for b in mine if b.get("run_name", b["name"]) == name]
        medians = [b for b in group if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median"]
        chosen = medians[0] if medians else next((b for b in group if b.get("run_type") != "aggregate"), None)
        if chosen is None or not chosen.get("iterations"):
            return None, None, f"{name}: ran no iteration"
        v = chosen.get(field)
        t = chosen.get(target_field)
        if v is None or not v > 0:
            return None, None, f"{name}: measured nothing ({field} = {v})"
        if t is None or not t > 0:
            return None, None, f"{name}: states no {target_field}"
        if field == "real_time" and unit_to:
            scale = SCALE[chosen.get("time_unit", "ns")] / unit_to
            v, t = v * scale, t * scale
        if target is not None and abs(t - target) > 1e-9 * target:
            return None, None, f"{name}: its target differs from its row's other benchmarks"
        target = t
        got = v if got is None else max(got, v)
    return got, target, None

def desktop():
    try:
        status = int(open(os.path.join(out, "desktop_status")).read())
    except Exception:
        return None, 140, "the desktop game did not run (no build-release/quillor?)"
    if status != 0:
        return None, 140, f"the desktop game exited with status {status} (see {out}/desktop.log)"
    if not os.path.exists(os.path.join(out, "desktop_end.png")):
        return None, 140, "the desktop game took no closing screenshot"
    try:
        recorded = open(os.path.join(out, "desktop_session.sim")).read()
    except Exception:
        return None, 140, "the desktop game recorded no session"
    level = re.search(r"^expect store\.Count_Level\.value == (\d+)$", recorded, re.M)
    coins = re.search(r"^expect store\.Coin_Count\.value == (\d+)$", recorded, re.M)
    if not level or int(level.group(1)) != 3 or not coins or int(coins.group(1)) < 108:
        return None, 140, "the desktop session did not reach its end state (level 2 won, 108 coins)"
    try:
        return int(open(os.path.join(out, "desktop_peak_kb")).read().split()[-1]) / 1024, 140, None
    except Exception:
        return None, 140, "no peak memory figure"

def web_against_desktop():
    """The browser's frame of the heaviest board over the desktop game's frame of the same board."""
    web, target, problem = pick("web_bench", "BM_WebBuildInTheBrowser", "frame_ms", target_field="frame_ratio_target")
    if problem:
        return None, target, problem
    desk, _, problem = pick("sdl_frame_bench", "BM_GameFrameAgainstPlainLoop", "game_ms")
    if problem:
        return None, target, problem
    return web / desk, target, None

rows = [
    ("headless frame, 500 animated sprites", "us", pick("engine_frame_bench", "BM_HeadlessFrame500Sprites", unit_to=US)),
    ("level read, first of a fresh process", "ms", pick("level_bench", "BM_FirstLevelReadOfAFreshProcess", "median_ms")),
    ("level read, file opened anew, warm process", "ms", pick("level_bench", "BM_LevelReadFileOpenedAnewWarm", unit_to=MS)),
    ("level read, later ones (opened file kept)", "us", pick("level_bench", "BM_LoadLevelKeptFile", unit_to=US)),
    ("level file whole read / pugixml's DOM alone", "x", pick("plist_bench", "BM_WholeReaderAgainstPugixmlDom", "ratio")),
    ("largest board's first frame, fresh process", "ms", pick("play_board_bench", "BM_OpenLargestLevelFreshProcess", "median_ms")),
    ("largest board's set-up and first frame, warm", "ms", pick("play_board_bench", "BM_OpenLargestLevelWarm", unit_to=MS)),
    ("one swipe resolution (slowest case)", "us", pick("play_swipe_bench", "BM_Swipe", unit_to=US)),
    ("level-complete popup built", "us", pick("outcome_bench", "BM_OpenLevelCompletePopup", unit_to=US)),
    ("frame of the level-complete popup, coins flying", "us", pick("outcome_bench", "BM_FrameOfLevelCompleteWithCoinFlight", unit_to=US)),
    ("solver, every level, one thread", "s", pick("level_bench", "BM_SolveEveryLevel", unit_to=S)),
    ("desktop frame / plain SDL loop, heaviest board", "x", pick("sdl_frame_bench", "BM_GameFrameAgainstPlainLoop", "ratio")),
    ("desktop frame / plain SDL loop, 100 sprites", "x", pick("sdl_frame_bench", "BM_SpritesAgainstPlainLoop/100/", "ratio")),
    ("desktop frame / plain SDL loop, 1000 sprites", "x", pick("sdl_frame_bench", "BM_SpritesAgainstPlainLoop/1000/", "ratio")),
    ("desktop frame / plain SDL loop, 3000 sprites", "x", pick("sdl_frame_bench", "BM_SpritesAgainstPlainLoop/3000/", "ratio")),
    ("start-up, exec to the first splash frame, headless", "ms", pick("startup_bench", "BM_StartUpToFirstSplashFrame", unit_to=MS)),
    ("peak resident memory, headless session", "MB", pick("startup_bench", "BM_PeakResidentFirstSession", "peak_mb")),
    ("peak resident memory, desktop session", "MB", desktop()),
    ("web: load to the first frame (127.0.0.1)", "ms", pick("web_bench", "BM_WebBuildInTheBrowser", "load_ms", target_field="load_ms_target")),
    ("web: download, gzip", "MB", pick("web_bench", "BM_WebBuildInTheBrowser", "download_gzip_mb", target_field="download_gzip_mb_target")),
    ("web frame / desktop frame, heaviest board", "x", web_against_desktop()),
    ("web: peak resident memory, page's renderer", "MB", pick("web_bench", "BM_WebBuildInTheBrowser", "renderer_peak_mb", target_field="renderer_peak_mb_target")),
    ("editor: a change to the first answer, 54 squares (worst)", "ms", pick("web_editor_bench", "BM_EditorAnswers", "first_answer_worst_ms", target_field="first_answer_worst_ms_target")),
    ("web, slow 4G: splash's first frame, cold", "ms", pick("web_phone_bench", "BM_WebOnAPhone", "cold_first_frame_ms", target_field="cold_first_frame_ms_target")),
    ("web, slow 4G: home screen playable, cold", "ms", pick("web_phone_bench", "BM_WebOnAPhone", "home_playable_ms", target_field="home_playable_ms_target")),
    ("web, slow 4G: splash's first frame, warm", "ms", pick("web_phone_bench", "BM_WebOnAPhone", "warm_first_frame_ms", target_field="warm_first_frame_ms_target")),
    ("web, slow 4G: everything downloaded, gzip", "MB", pick("web_phone_bench", "BM_WebOnAPhone", "download_gzip_mb", target_field="download_gzip_mb_target")),
    ("web, Lighthouse mobile: performance, short of 100", "pt", pick("web_phone_bench", "BM_WebOnAPhone", "lighthouse_performance_short", target_field="lighthouse_performance_short_target")),
    ("web, Lighthouse mobile: accessibility, short of 100", "pt", pick("web_phone_bench", "BM_WebOnAPhone", "lighthouse_accessibility_short", target_field="lighthouse_accessibility_short_target")),
    ("web, Lighthouse mobile: best practices, short of 100", "pt", pick("web_phone_bench", "BM_WebOnAPhone", "lighthouse_best_practices_short", target_field="lighthouse_best_practices_short_target")),
    ("web, Lighthouse mobile: total blocking time", "ms", pick("web_phone_bench", "BM_WebOnAPhone", "lighthouse_blocking_ms", target_field="lighthouse_blocking_ms_target")),
]

# Every target a benchmark states is judged by some row.
covered = {
    "engine_frame_bench": ["BM_HeadlessFrame500Sprites"],
    "level_bench": ["BM_FirstLevelReadOfAFreshProcess", "BM_LevelReadFileOpenedAnewWarm", "BM_LoadLevelKeptFile", "BM_SolveEveryLevel"],
    "plist_bench": ["BM_WholeReaderAgainstPugixmlDom"],
    "play_board_bench": ["BM_OpenLargestLevelFreshProcess", "BM_OpenLargestLevelWarm"],
    "play_swipe_bench": ["BM_Swipe"],
    "outcome_bench": ["BM_OpenLevelCompletePopup", "BM_FrameOfLevelCompleteWithCoinFlight"],
    "sdl_frame_bench": ["BM_GameFrameAgainstPlainLoop", "BM_SpritesAgainstPlainLoop/100/", "BM_SpritesAgainstPlainLoop/1000/", "BM_SpritesAgainstPlainLoop/3000/"],
    "startup_bench": ["BM_StartUpToFirstSplashFrame", "BM_PeakResidentFirstSession"],
    "web_bench": ["BM_WebBuildInTheBrowser"],
    "web_phone_bench": ["BM_WebOnAPhone"],
    "web_editor_bench": ["BM_EditorAnswers"],
}
for f in sorted(os.listdir(out)):
    if not f.endswith(".json"):
        continue
    prog = f[:-5]
    runs, _ = entries(prog)
    for b in runs or []:
        name = b.get("run_name", b["name"])
        if any(k == "target" or k.endswith("_target") for k in b) and not any(name.startswith(p) for p in covered.get(prog, [])):
            rows.append((f"{prog} {name}: a target with no row", "", (None, b.get("target"), "add its row to scripts/bench.sh")))

w = max(len(r[0]) for r in rows)
print(f"{'figure':<{w}}  {'target':>10}  {'measured':>10}  {'ratio':>6}")
missed = 0
for name, unit, (got, target, problem) in rows:
    tgt = f"{target:>8g} {unit:<2}" if target else f"{'?':>8} {unit:<2}"
    if problem:
        print(f"{name:<{w}}  {tgt} {'n/a':>10}  {'-':>6}  FAILS: {problem}")
        missed += 1
        continue
    ratio = got / target
    missed += ratio > 1
    print(f"{name:<{w}}  {tgt}{got:>10.3g}  {ratio:>6.2f}{'  MISSES' if ratio > 1 else ''}")
sys.exit(1 if missed else 0)
PY
