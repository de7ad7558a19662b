// One headless frame (input, actions, updates, timers, queue, pool, draw walk) of a scene of
// 500 sprites, each running a sequence action, plus a touch listener and a per-frame update.
// Target: 40 us (the engine's share of a 16.7 ms frame stays small; the best seen is ~29 us).
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/headless/headless_backend.h"

namespace {

// Parent layer of the measured sprites, whose update() adds one timer callback to each frame. The
// benchmark builds the whole scene once, then times only the loop that queues touches and steps
// frames.
struct Ticker : eng::Layer {
    int frames = 0;
    void update(float) override { ++frames; }
};

void BM_HeadlessFrame500Sprites(benchmark::State& state) {
    eng::Engine engine(std::make_unique<eng::HeadlessBackend>(), nullptr);
    eng::Scene* scene = eng::Scene::create();
    engine.director().runWithScene(scene);
    auto* layer = new Ticker();
    layer->init();
    eng::autoreleased(layer);
    scene->addChild(layer);
    layer->scheduleUpdate();
    eng::TouchListener* listener = eng::TouchListener::create();
    int touched = 0;
    listener->onTouchesBegan = [&](const std::vector<eng::Touch>&) { ++touched; };
    engine.input().addTouchListener(listener, layer);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        eng::Sprite* s = eng::Sprite::create();
        s->setContentSize({64, 64});
        s->setPosition(static_cast<float>(i % 20) * 30, static_cast<float>(i / 20) * 40);
        layer->addChild(s, i % 3);
        s->runAction(eng::repeatForever(eng::sequence({
            eng::moveBy(0.25f, {10, 0}),
            eng::easeBackInOut(eng::scaleTo(0.1f, 1.2f)),
            eng::delay(0.07f),
            eng::fadeTo(0.1f, 200),
            eng::moveBy(0.25f, {-10, 0}),
            eng::scaleTo(0.1f, 1.0f),
            eng::fadeTo(0.1f, 255),
        })));
    }
    uint64_t frame = 0;
    for (auto _ : state) {
        if (++frame % 10 == 0) engine.input().queueTouch(eng::TouchPhase::Began, 1, {100, 100});
        engine.director().stepFrame();
    }
    benchmark::DoNotOptimize(touched);
    state.counters["sprites"] = n;
    state.counters["target"] = 40;
}
BENCHMARK(BM_HeadlessFrame500Sprites)->Arg(500)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
