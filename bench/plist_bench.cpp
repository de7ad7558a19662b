// Reading the shipped level file (about 0.9 MB of XML) whole: our reader, which builds every
// value, against pugixml alone building its DOM from the same bytes. The two run in turn, so a
// machine busy with other work slows both alike. Target: ours within twice pugixml's time.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/files.h"

namespace {

std::string shippedLevelFile() {
    std::ifstream in(std::string(QUILLOR_ASSETS_DIR) + "/Duv_Level_Data.plist", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_WholeReaderAgainstPugixmlDom(benchmark::State& state) {
    const std::string text = shippedLevelFile();
    using clock = std::chrono::steady_clock;
    std::vector<double> pugi, ours;
    for (auto _ : state) {
        const auto t0 = clock::now();
        {
            pugi::xml_document doc;
            pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
            if (!r) state.SkipWithError(r.description());
            benchmark::DoNotOptimize(doc.first_child().internal_object());
        }
        const auto t1 = clock::now();
        {
            eng::PlistResult r = eng::parsePlist(text, "Duv_Level_Data.plist");
            if (!r.ok() || r.root.asValueMap().empty()) state.SkipWithError(r.ok() ? "no levels read" : r.error.c_str());
            benchmark::DoNotOptimize(r.root.asValueMap().size());
        }
        const auto t2 = clock::now();
        pugi.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ours.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double p = median(pugi), o = median(ours);
    state.counters["pugixml_ms"] = p;
    state.counters["ours_ms"] = o;
    state.counters["ratio"] = p > 0 ? o / p : 0;
    state.counters["target"] = 2;
    state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_WholeReaderAgainstPugixmlDom)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
