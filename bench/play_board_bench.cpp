// Time to open the largest shipped level: play-scene set-up (level read, geometry, board, HUD)
// through its first frame, on the headless engine with the real pictures. The first time in a
// fresh process (target: 3 ms), and again and again in a warm one (target: 1 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/store_keys.h"
#include "bench/fresh_process.h"
#include "app/AppDelegate.h"
#include "app/globals.h"
#include "engine/engine.h"
#include "engine/headless/headless_backend.h"
#include "play/Play_Area_Demo.h"
#include "play/level_data.h"

namespace {

// The shipped level with the most squares, blocks and machines together.
int largestLevel() {
    int best = 1, bestSize = -1;
    for (int level = 1; level <= 137; ++level) {
        LevelReadResult r = loadLevelData(level);
        if (!r.ok()) continue;
        const LevelData& d = *r.data;
        const int size = d.Total_Square + d.Total_Box + d.Total_Machine + d.Total_Roboat;
        if (size > bestSize) best = level, bestSize = size;
    }
    return best;
}

// In a fresh process with the engine up and a scene running, from asking for the level to its
// first frame drawn: the level file is read for the first time, pictures are looked at for the
// first time.
double firstOpen(int argc, char** argv) {
    const int level = argc > 0 ? std::atoi(argv[0]) : 0;
    if (level <= 0) return 0;
    resetGlobals();
    screenSize = {640, 1136};
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), std::make_unique<eng::MemoryStore>());
    eng::files().addSearchPath(QUILLOR_ASSETS_DIR);
    eng::director().runWithScene(eng::Scene::create());
    eng::director().stepFrame();
    const auto t0 = std::chrono::steady_clock::now();
    eng::store().setIntegerForKey(store_key::Count_Level, level);
    eng::store().setIntegerForKey(store_key::Display_Level, level);
    eng::director().replaceScene(Play_Area_Demo::createScene());
    eng::director().stepFrame();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_OpenLargestLevelFreshProcess(benchmark::State& state) {
    int level = 0;
    {
        eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), nullptr);
        eng::files().addSearchPath(QUILLOR_ASSETS_DIR);
        level = largestLevel();
    }
    fresh::measure(state, "open-largest-level", {std::to_string(level)});
    state.SetLabel(eng::format("level %d", level));
    state.counters["target"] = 3;
}
BENCHMARK(BM_OpenLargestLevelFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

void BM_OpenLargestLevelWarm(benchmark::State& state) {
    resetGlobals();
    screenSize = {640, 1136};
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), std::make_unique<eng::MemoryStore>());
    eng::files().addSearchPath(QUILLOR_ASSETS_DIR);
    const int level = largestLevel();
    eng::director().runWithScene(eng::Scene::create());
    eng::director().stepFrame();
    for (auto _ : state) {
        eng::store().setIntegerForKey(store_key::Count_Level, level);
        eng::store().setIntegerForKey(store_key::Display_Level, level);
        eng::director().replaceScene(Play_Area_Demo::createScene());
        eng::director().stepFrame();
    }
    state.SetLabel(eng::format("level %d", level));
    state.counters["target"] = 1;
    End_Game_Process();
}
BENCHMARK(BM_OpenLargestLevelWarm)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    fresh::freshMain(argc, argv, {{"open-largest-level", firstOpen}});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
