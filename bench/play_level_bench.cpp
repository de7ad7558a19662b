// Whole levels played to their end by the quillor-sim scripts kept under tests/sim/play — the
// guided first level to its win, level 2 to the out-of-moves popup — through the simulator
// (launch, play scene, swipes, popups). Reports the time per frame as a counter.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "sim/simulator.h"

namespace {

std::vector<sim::Command> loadScript(const std::string& name, std::string* error) {
    std::ifstream in(std::string(QUILLOR_SOURCE_DIR) + "/tests/sim/play/" + name);
    std::stringstream text;
    text << in.rdbuf();
    sim::ParseResult parsed = sim::parseScript(text.str());
    if (!in || !parsed.ok()) *error = name + ": " + (in ? parsed.error : "cannot read the script");
    return parsed.commands;
}

void playScript(benchmark::State& state, const char* name) {
    std::string error;
    const std::vector<sim::Command> commands = loadScript(name, &error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    double frames = 0;
    for (auto _ : state) {
        sim::Simulator simulator(sim::Options{QUILLOR_ASSETS_DIR, "", nullptr});
        std::ostringstream out;
        sim::Outcome outcome = simulator.run(commands, out);
        if (outcome.status != 0) {
            state.SkipWithError(outcome.message.c_str());
            return;
        }
        frames += simulator.state()["time"].get<double>() * 60;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FirstLevelGuidedToItsWin(benchmark::State& state) { playScript(state, "rules_first_level_guided.sim"); }
void BM_SecondLevelToOutOfMoves(benchmark::State& state) { playScript(state, "rules_out_of_moves.sim"); }
BENCHMARK(BM_FirstLevelGuidedToItsWin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondLevelToOutOfMoves)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
