// Cost of a level's outcome on the headless engine with the real pictures and font: building the
// level-complete popup with its celebration, and one frame of it while twelve coins fly and the
// particles burst. Targets: the popup built in 250 us and a frame of it in 30 us (both well
// inside a frame, near the best seen: ~130-170 us and ~11-17 us).
#include <benchmark/benchmark.h>

#include <memory>

#include "app/AppDelegate.h"
#include "app/globals.h"
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "engine/engine.h"
#include "engine/headless/headless_backend.h"
#include "play/Play_Area_Demo.h"

namespace {

struct Game {
    eng::Engine engine{std::make_unique<eng::HeadlessBackend>(), std::make_unique<eng::MemoryStore>()};
    Game() {
        resetGlobals();
        screenSize = {640, 1136};
        eng::files().addSearchPath(QUILLOR_ASSETS_DIR);
        eng::store().setBoolForKey(store_key::isGameLaunchFirstTime, true);
        eng::director().runWithScene(eng::Scene::create());
        eng::director().stepFrame();
    }
    ~Game() { End_Game_Process(); }
    Play_Area_Demo* play() {
        eng::store().setIntegerForKey(store_key::Count_Level, 2);
        eng::store().setIntegerForKey(store_key::Display_Level, 12);
        eng::Scene* scene = Play_Area_Demo::createScene();
        eng::director().replaceScene(scene);
        eng::director().stepFrame();
        return static_cast<Play_Area_Demo*>(scene->getChildByTag(kScreenLayerTag));
    }
};

void BM_OpenLevelCompletePopup(benchmark::State& state) {
    Game game;
    for (auto _ : state) {
        state.PauseTiming();
        Play_Area_Demo* p = game.play();
        state.ResumeTiming();
        p->Level_Complated_Popup();
    }
    state.counters["target"] = 250;
}
BENCHMARK(BM_OpenLevelCompletePopup)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FrameOfLevelCompleteWithCoinFlight(benchmark::State& state) {
    Game game;
    Play_Area_Demo* p = game.play();
    p->Level_Complated_Popup();
    int frame = 0;
    for (auto _ : state) {
        // A new flight every second keeps twelve coins scattering and flying.
        if (frame++ % 60 == 0) {
            state.PauseTiming();
            p->Diamond_Effets();
            state.ResumeTiming();
        }
        eng::director().stepFrame();
    }
    state.counters["target"] = 30;
}
BENCHMARK(BM_FrameOfLevelCompleteWithCoinFlight)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
