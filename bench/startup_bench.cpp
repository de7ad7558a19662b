// Start-up and memory of a headless game process: from a fresh process to the splash screen's
// first frame, and the peak resident memory of a whole first session (splash, home, two levels,
// popups, the shop). Each iteration forks a child that starts the game cold (the benchmark process
// itself never runs it), so caches are as empty as in a new process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "tools/sim/simulator.h"

namespace {

std::string sessionScript() {
    std::ifstream in(std::string(QUILLOR_SOURCE_DIR) + "/tests/sim/game/first_session.sim");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `script` in a fresh child process; returns its wall time in seconds and its peak RSS.
double inChild(const std::string& script, long* peakKb) {
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        sim::ParseResult p = sim::parseScript(script);
        sim::Simulator s({QUILLOR_ASSETS_DIR, "", nullptr});
        std::ostringstream sink;
        _exit(p.ok() && s.run(p.commands, sink).status == 0 ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (peakKb) *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? secs : -1;
}

// Target: 300 ms.
void BM_StartUpToFirstSplashFrame(benchmark::State& state) {
    for (auto _ : state) {
        const double secs = inChild("launch\nadvance 0.016\nexpect scene == \"SplaceScreen\"\n", nullptr);
        if (secs < 0) state.SkipWithError("the game did not reach its splash screen");
        state.SetIterationTime(secs);
    }
}
BENCHMARK(BM_StartUpToFirstSplashFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Target: 60 MB.
void BM_PeakResidentFirstSession(benchmark::State& state) {
    const std::string script = sessionScript();
    long peak = 0;
    for (auto _ : state) {
        const double secs = inChild(script, &peak);
        if (secs < 0) state.SkipWithError("the first session script failed");
        state.SetIterationTime(secs);
    }
    state.counters["peak_mb"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_PeakResidentFirstSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
