// The web build on a phone over a mobile network, in headless Chromium: the slow-4G figures
// (the splash's first frame and the home screen playable on a cold visit, a warm visit's first
// frame, everything a visit downloads) and Lighthouse's mobile audit (its scores, as points short
// of 100, and its blocking time). tests/web/mobile.mjs drives the browser; this program reports
// its figures as counters, each with its target. Needs build-web/ (scripts/web.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/browser_run.h"

namespace {

void BM_WebOnAPhone(benchmark::State& state) {
    const std::string command = "node " QUILLOR_SOURCE_DIR "/tests/web/mobile.mjs";
    nlohmann::json j = runBrowserFigures(state, command);
    if (j.is_discarded()) return;
    struct Figure {
        const char* name;
        double target;
    };
    // The splash shows for 4.5 s and fades for 0.5 s by the game's own rules, from its first
    // frame: the home screen's target is the first frame's (3 s), those 5 s, and half a second
    // for the home screen to open. A score is judged by what it lacks: at least 95 is at most 5
    // short (and 0.01 stands for none short, which a row cannot take for "measured nothing").
    const Figure figures[] = {{"cold_first_frame_ms", 3000}, {"home_playable_ms", 8500}, {"warm_first_frame_ms", 1000},
                              {"download_gzip_mb", 2.5},     {"lighthouse_blocking_ms", 200}};
    for (const Figure& f : figures) {
        // No blocking at all is a figure too (a row takes 0 for "measured nothing").
        double v = j.value(f.name, 0.0);
        state.counters[f.name] = j.contains(f.name) && std::string(f.name) == "lighthouse_blocking_ms" ? std::max(0.01, v) : v;
        state.counters[std::string(f.name) + "_target"] = f.target;
    }
    for (const char* score : {"performance", "accessibility", "best_practices"}) {
        std::string key = std::string("lighthouse_") + score;
        state.counters[key + "_short"] = j.contains(key) ? std::max(0.01, 100.0 - j.value(key, 0.0)) : 0.0;
        state.counters[key + "_short_target"] = 5;
    }
    state.SetLabel("Lighthouse " + std::to_string(j.value("lighthouse_performance", 0)) + "/" +
                   std::to_string(j.value("lighthouse_accessibility", 0)) + "/" + std::to_string(j.value("lighthouse_best_practices", 0)));
}
BENCHMARK(BM_WebOnAPhone)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
