// Level data and solver speed: reading one level from the shipped level file (the first read of a
// fresh process, the same in a warm process, through the process's kept copy, and against a whole
// parse), and the solver per level and over every level.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bench/fresh_process.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/headless/headless_backend.h"
#include "play/level_data.h"
#include "tools/levels/solver.h"

namespace {

const std::string& levelFileBytes() {
    static const std::string bytes = [] {
        std::ifstream in(std::string(QUILLOR_ASSETS_DIR) + "/Duv_Level_Data.plist", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return bytes;
}

// What the first level start of a process costs, in a fresh process: find the file, read it from
// disk, check it whole, parse the one level's entry and check the level. Target: 1 ms.
double firstLevelRead(int, char**) {
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), nullptr);
    engine.files().addSearchPath(QUILLOR_ASSETS_DIR);
    const auto t0 = std::chrono::steady_clock::now();
    LevelReadResult r = loadLevelData(137);
    const auto t1 = std::chrono::steady_clock::now();
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 0;
    }
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_FirstLevelReadOfAFreshProcess(benchmark::State& state) {
    fresh::measure(state, "first-level-read");
    state.counters["target"] = 1;
}
BENCHMARK(BM_FirstLevelReadOfAFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

// The same work repeated in one warm process (libraries, heap and caches in use): the file is
// opened anew every time. Target: 1 ms.
void BM_LevelReadFileOpenedAnewWarm(benchmark::State& state) {
    const std::string path = std::string(QUILLOR_ASSETS_DIR) + "/Duv_Level_Data.plist";
    for (auto _ : state) {
        eng::PlistDict file = eng::PlistDict::readFile(path);
        eng::PlistResult entry = file.entry("Main_Level_137");
        LevelReadResult r = readLevelEntry(entry.root, 137);
        benchmark::DoNotOptimize(r.data);
        if (!file.indexed() || !r.ok()) state.SkipWithError("the shipped level file was not read by entry");
    }
    state.counters["file_bytes"] = static_cast<double>(levelFileBytes().size());
    state.counters["target"] = 1;
}
BENCHMARK(BM_LevelReadFileOpenedAnewWarm)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// For comparison: parse the whole file into values, read one level.
void BM_ParseFileAndReadOneLevel(benchmark::State& state) {
    const std::string& bytes = levelFileBytes();
    for (auto _ : state) {
        eng::PlistResult p = eng::parsePlist(bytes, "Duv_Level_Data.plist");
        LevelReadResult r = readLevelData(p.root, 137);
        benchmark::DoNotOptimize(r.data);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ParseFileAndReadOneLevel)->Unit(benchmark::kMillisecond);

// What a later level start costs: the opened file is kept for the process. Target: 0.1 ms.
void BM_LoadLevelKeptFile(benchmark::State& state) {
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), nullptr);
    engine.files().addSearchPath(QUILLOR_ASSETS_DIR);
    int level = 1;
    for (auto _ : state) {
        LevelReadResult r = loadLevelData(level);
        benchmark::DoNotOptimize(r.data);
        level = level % 137 + 1;
    }
    state.counters["target"] = 100;
}
BENCHMARK(BM_LoadLevelKeptFile)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

const levels::LevelSet& shipped() {
    static const levels::LevelSet set = levels::loadLevelDirectory(std::string(QUILLOR_SOURCE_DIR) + "/levels");
    return set;
}

void BM_SolveLevel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const levels::LevelSource* lv = nullptr;
    for (const auto& l : shipped().levels)
        if (l.level == n) lv = &l;
    if (!lv) {
        state.SkipWithError("no such level");
        return;
    }
    levels::Board board(*lv);
    uint64_t nodes = 0;
    for (auto _ : state) {
        levels::Solution s = levels::solve(board, board.initial());
        nodes = s.nodes;
        benchmark::DoNotOptimize(s.plan);
    }
    state.counters["states"] = static_cast<double>(nodes);
    state.counters["blocks"] = static_cast<double>(lv->blocks.size());
}
BENCHMARK(BM_SolveLevel)->Arg(1)->Arg(9)->Arg(13)->Arg(17)->Arg(50)->Arg(61)->Arg(93)->Arg(150)->Unit(benchmark::kMillisecond);

// Target: 5 s on one thread (the level tools and their checks solve every level).
void BM_SolveEveryLevel(benchmark::State& state) {
    for (auto _ : state) {
        int solved = 0;
        for (const auto& lv : shipped().levels) {
            levels::Board board(lv);
            solved += levels::solve(board, board.initial()).solved;
        }
        benchmark::DoNotOptimize(solved);
    }
    state.counters["levels"] = static_cast<double>(shipped().levels.size());
    state.counters["target"] = 5000;
}
BENCHMARK(BM_SolveEveryLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    fresh::freshMain(argc, argv, {{"first-level-read", firstLevelRead}});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
