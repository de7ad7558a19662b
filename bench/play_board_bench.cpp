// Time to open the largest shipped level: play-scene set-up (level read, geometry, board, HUD)
// through its first frame, on the headless engine with the real pictures. Target: under 5 ms.
#include <benchmark/benchmark.h>

#include <memory>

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

void BM_OpenLargestLevel(benchmark::State& state) {
    resetGlobals();
    screenSize = {640, 1136};
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), std::make_unique<eng::MemoryStore>());
    eng::files().addSearchPath(QUILLOR_ASSETS_DIR);
    const int level = largestLevel();
    eng::director().runWithScene(eng::Scene::create());
    eng::director().stepFrame();
    for (auto _ : state) {
        eng::store().setIntegerForKey("Count_Level", level);
        eng::store().setIntegerForKey("Display_Level", level);
        eng::director().replaceScene(Play_Area_Demo::createScene());
        eng::director().stepFrame();
    }
    state.SetLabel(eng::format("level %d", level));
    End_Game_Process();
}
BENCHMARK(BM_OpenLargestLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
