#!/bin/sh
# Builds the libFuzzer programs (preset "fuzz": clang, ASan + UBSan) and runs each one for a while
# on a corpus seeded from the shipped files. Findings land in build-fuzz/findings/NAME/; the
# script fails when there is any. `scripts/fuzz.sh --help` for the options.
set -e
cd "$(dirname "$0")/.."
seconds=30
only=""
while [ $# -gt 0 ]; do
    case "$1" in
        -h|--help)
            cat <<'USAGE'
usage: scripts/fuzz.sh [--seconds N] [NAME...]

Builds fuzz/*_fuzz.cpp with clang's libFuzzer, ASan and UBSan (build-fuzz/), then runs every
fuzzer (or only the NAMEs given: plist level_file level_source store sim_script particles)
for N seconds each (default 30). The corpus of each grows in build-fuzz/corpus/NAME, seeded
from assets/, levels/, tests/sim/ and fuzz/seeds/. A crash, leak, timeout or sanitizer report
is saved in build-fuzz/findings/NAME/ and makes the script exit 1. Replay one with
  build-fuzz/fuzz/NAME_fuzz FILE
and add it to tests/fuzz_inputs/NAME/ so tests/fuzz_regression_test.cpp keeps it fixed.
USAGE
            exit 0 ;;
        --seconds) seconds="$2"; shift 2 ;;
        *) only="$only $1"; shift ;;
    esac
done
all="plist level_file level_source store sim_script particles"
[ -n "$only" ] || only="$all"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${FUZZ_JOBS:-3}"

seed() {  # NAME: the shipped files that seed its corpus
    case "$1" in
        plist) ls assets/*.plist ;;
        level_file) ls assets/Duv_Level_Data.plist ;;
        level_source) ls levels/*.txt ;;
        store) ;;
        sim_script) find tests/sim -name '*.sim' ;;
        particles) ls assets/*Partical*.plist assets/*article*.plist 2>/dev/null || true ;;
    esac
    [ -d "fuzz/seeds/$1" ] && find "fuzz/seeds/$1" -type f
    [ -d "tests/fuzz_inputs/$1" ] && find "tests/fuzz_inputs/$1" -type f
    true
}

failed=""
for name in $only; do
    program="build-fuzz/fuzz/${name}_fuzz"
    [ -x "$program" ] || { echo "fuzz.sh: no fuzzer named $name" >&2; exit 2; }
    corpus="build-fuzz/corpus/$name"
    findings="build-fuzz/findings/$name"
    mkdir -p "$corpus" "$findings"
    for f in $(seed "$name"); do cp "$f" "$corpus/"; done
    echo "fuzz.sh: $name for ${seconds}s ($(ls "$corpus" | wc -l) inputs in the corpus)"
    if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
            -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" >"build-fuzz/$name.log" 2>&1; then
        echo "fuzz.sh: $name FOUND A FAULT; see build-fuzz/$name.log and $findings/" >&2
        tail -n 40 "build-fuzz/$name.log" >&2
        failed="$failed $name"
    else
        grep -E "stat::number_of_executed_units|cov:" "build-fuzz/$name.log" | tail -n 2 | sed "s/^/  /"
    fi
done
if [ -n "$failed" ]; then
    echo "fuzz.sh: findings in:$failed" >&2
    exit 1
fi
echo "fuzz.sh: no findings"
