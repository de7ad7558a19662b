// A benchmark's run of a browser script (tests/web/*.mjs) that prints its figures as one JSON
// object; the web benchmarks report those figures as counters.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

// Runs `command` once per iteration; the figures of the last run, or a discarded value after
// marking the benchmark as failed.
inline nlohmann::json runBrowserFigures(benchmark::State& state, const std::string& command) {
    nlohmann::json j;
    for (auto _ : state) {
        FILE* p = ::popen(command.c_str(), "r");
        std::string out;
        char buf[4096];
        while (p && std::fgets(buf, sizeof buf, p)) out += buf;
        int rc = p ? ::pclose(p) : -1;
        if (rc != 0 || out.empty()) {
            state.SkipWithError(("the browser run failed (" + command + ")").c_str());
            return nlohmann::json(nlohmann::json::value_t::discarded);
        }
        j = nlohmann::json::parse(out, nullptr, false);
    }
    if (j.is_discarded()) state.SkipWithError("the browser run printed no figures");
    return j;
}
