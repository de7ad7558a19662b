// quillor-sim costs: parsing a long script, a whole launch with the first seconds of play, and
// handing host callbacks to the main thread.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bridge/NativeMethods.h"
#include "engine/main_queue.h"
#include "host/host.h"
#include "sim/simulator.h"

namespace {

void BM_ParseScript(benchmark::State& state) {
    std::string script = "launch\n";
    for (int i = 0; i < 1000; ++i)
        script += "tap 320 " + std::to_string(i % 1136) + "\nexpect store.Coin_Count.value >= 0\n";
    for (auto _ : state) benchmark::DoNotOptimize(sim::parseScript(script));
    state.SetItemsProcessed(state.iterations() * 2001);
}
BENCHMARK(BM_ParseScript);

// Launch, open level 2 and run two seconds of frames, then dump the state once.
void BM_LaunchAndPlay(benchmark::State& state) {
    sim::ParseResult parsed = sim::parseScript("store bool isGameLaunchFirstTime true\nlaunch\nlevel 2\nadvance 2\ndump\n");
    sim::Options options;
    options.assetsDir = QUILLOR_ASSETS_DIR;
    for (auto _ : state) {
        sim::Simulator simulator(options);
        std::ostringstream out;
        benchmark::DoNotOptimize(simulator.run(parsed.commands, out).status);
    }
}
BENCHMARK(BM_LaunchAndPlay)->Unit(benchmark::kMillisecond);

void BM_DeliverAndDrain(benchmark::State& state) {
    eng::MainQueue queue;
    int hits = 0;
    host::setNativeMethods({{"VireoActivity", "count", "(I)V", [&hits](const std::vector<host::Value>&) { ++hits; }, nullptr}});
    host::attachMainQueue(&queue);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) host::deliver("count", {int32_t{i}});
        queue.drain();
    }
    host::detachMainQueue();
    host::setNativeMethods({});
    state.SetItemsProcessed(state.iterations() * 100);
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_DeliverAndDrain);

}  // namespace

BENCHMARK_MAIN();
