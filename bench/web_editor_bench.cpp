// The level editor's answers in headless Chromium: from a change on a board of the largest
// shipped size to the first answer (winnable, fewest swipes) shown on the page, which must come
// within 1 s; and to the last of the measures (reported, no target). tests/web/editor_measure.mjs
// drives the browser. Needs build-web/ (scripts/web.sh); scripts/bench.sh builds it first.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "bench/browser_run.h"

namespace {

void BM_EditorAnswers(benchmark::State& state) {
    nlohmann::json j = runBrowserFigures(state, "node " QUILLOR_SOURCE_DIR "/tests/web/editor_measure.mjs --changes 3");
    if (j.is_discarded()) return;
    for (const char* k : {"first_answer_median_ms", "first_answer_worst_ms", "all_answers_median_ms", "all_answers_worst_ms"})
        state.counters[k] = j.value(k, 0.0);
    state.counters["first_answer_worst_ms_target"] = 1000;
    state.SetLabel(std::to_string(j.value("changes", 0)) + " changes on the " + std::to_string(j.value("squares", 0)) +
                   "-square levels");
}
BENCHMARK(BM_EditorAnswers)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
