// Level data and solver speed: reading one level from the shipped level file (opening it, through
// the process's kept copy, and against a whole parse), and the solver per level and over every level.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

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

// What the first level start of a process costs: read the file from disk, check it whole, and
// parse the one level's entry.
void BM_FirstLevelReadOfAProcess(benchmark::State& state) {
    const std::string path = std::string(QUILLOR_ASSETS_DIR) + "/Duv_Level_Data.plist";
    for (auto _ : state) {
        eng::PlistDict file = eng::PlistDict::readFile(path);
        eng::PlistResult entry = file.entry("Main_Level_137");
        LevelReadResult r = readLevelEntry(entry.root, 137);
        benchmark::DoNotOptimize(r.data);
        if (!file.indexed() || !r.ok()) state.SkipWithError("the shipped level file was not read by entry");
    }
    state.counters["file_bytes"] = static_cast<double>(levelFileBytes().size());
}
BENCHMARK(BM_FirstLevelReadOfAProcess)->Unit(benchmark::kMillisecond);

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

// What a later level start costs: the opened file is kept for the process.
void BM_LoadLevelKeptFile(benchmark::State& state) {
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), nullptr);
    engine.files().addSearchPath(QUILLOR_ASSETS_DIR);
    int level = 1;
    for (auto _ : state) {
        LevelReadResult r = loadLevelData(level);
        benchmark::DoNotOptimize(r.data);
        level = level % 137 + 1;
    }
}
BENCHMARK(BM_LoadLevelKeptFile)->Unit(benchmark::kMicrosecond);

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
}
BENCHMARK(BM_SolveEveryLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
