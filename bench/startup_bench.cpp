// Start-up and memory of the headless game program (quillor-sim), each run a fresh process started
// by exec: from the exec to the splash screen's first frame (the program's first output, a state
// dump right after that frame), and the peak resident memory of a whole first session (splash,
// home, two levels, popups, the shop).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/fresh_process.h"

namespace {

const std::string kSessionScript = std::string(QUILLOR_SOURCE_DIR) + "/tests/sim/game/first_session.sim";

// A script file for quillor-sim, written once.
std::string scriptFile(const char* name, const char* text) {
    const std::string path = std::string(QUILLOR_BENCH_WORK_DIR) + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// Target: 10 ms, from exec to the first frame of the splash screen (a player sees the game open on
// it at once; loading the program's libraries is in it; the best seen is ~4 ms).
void BM_StartUpToFirstSplashFrame(benchmark::State& state) {
    const std::string script =
        scriptFile("startup.sim", "launch\nframes 1\nexpect scene == \"SplaceScreen\"\ndump\n");
    for (auto _ : state) {
        fresh::Run r = fresh::spawn({QUILLOR_SIM_PROGRAM, "--assets", QUILLOR_ASSETS_DIR, script});
        if (!r.ok || r.firstOutput <= 0 || r.out.find("SplaceScreen") == std::string::npos) {
            state.SkipWithError(r.ok ? "the game did not reach its splash screen" : r.error.c_str());
            return;
        }
        state.SetIterationTime(r.firstOutput);
    }
    state.counters["target"] = 10;
}
BENCHMARK(BM_StartUpToFirstSplashFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21)
    ->Repetitions(3)->ReportAggregatesOnly(true);

// Target: 10 MB.
void BM_PeakResidentFirstSession(benchmark::State& state) {
    long peak = 0;
    for (auto _ : state) {
        fresh::Run r = fresh::spawn({QUILLOR_SIM_PROGRAM, "--assets", QUILLOR_ASSETS_DIR, kSessionScript});
        // The script's last lines check its end state: exit 0 is the proof it got there.
        if (!r.ok) {
            state.SkipWithError(("the first session script failed: " + r.error).c_str());
            return;
        }
        peak = std::max(peak, r.peakKb);
        state.SetIterationTime(r.wall);
    }
    state.counters["peak_mb"] = static_cast<double>(peak) / 1024.0;
    state.counters["target"] = 10;
}
BENCHMARK(BM_PeakResidentFirstSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
