// The web build in headless Chromium (software WebGL), in one run: load time to the first
// frame, what is downloaded (gzip, as served), the frame time of the heaviest board (the one
// sdl_frame_bench draws on the desktop) and peak memory. tests/web/measure.mjs drives the
// browser; this program sets the level, runs it once and reports its figures as counters.
// Needs build-web/ (scripts/web.sh); scripts/bench.sh builds it first.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppDelegate.h"
#include "bench/browser_run.h"
#include "engine/engine.h"
#include "tests/heaviest_level.h"

namespace {

void BM_WebBuildInTheBrowser(benchmark::State& state) {
    int level = 0;
    {
        eng::Engine engine(nullptr, nullptr);
        engine.files().addSearchPath(QUILLOR_ASSETS_DIR);
        level = heaviestShippedLevel();
    }
    std::string command = "node " QUILLOR_SOURCE_DIR "/tests/web/measure.mjs --frames 300 --level " + std::to_string(level);
    nlohmann::json j = runBrowserFigures(state, command);
    if (j.is_discarded()) return;
    for (const char* k : {"load_ms", "download_gzip_mb", "download_raw_mb", "frame_ms", "frame_waited_ms", "frame_worst_cpu_ms", "wasm_memory_mb",
                          "js_heap_mb", "renderer_peak_mb", "gpu_peak_mb"})
        state.counters[k] = j.value(k, 0.0);
    // Its targets, one per figure judged: a page a player waits for at most 3 s on a local
    // server, under 8 MB to download, a frame at most twice the desktop's, a renderer under 400 MB.
    state.counters["load_ms_target"] = 3000;
    state.counters["download_gzip_mb_target"] = 8;
    state.counters["frame_ratio_target"] = 2;
    state.counters["renderer_peak_mb_target"] = 400;
    state.SetLabel("level " + std::to_string(level) + ", " + std::to_string(j.value("quads", 0)) + " quads in " +
                   std::to_string(j.value("batches", 0)) + " submissions");
}
BENCHMARK(BM_WebBuildInTheBrowser)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
