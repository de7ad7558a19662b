// Reading a 100-level XML property list of about 1 MB, shaped like the game's level file:
// our reader (pugixml's DOM walked into nested values) against pugixml alone building its DOM
// from the same bytes. The target is ours within twice pugixml's time.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>

#include "engine/device.h"
#include "engine/files.h"

namespace {

using eng::Value;
using eng::ValueMap;
using eng::ValueVector;

// Builds 100 levels, each with 9 scalars, 13 dictionaries of 13 numbers, 40 cells and 8 picture
// names. The seed is fixed, so the numbers are the same on each run and timings can be compared.
std::string levelFile() {
    const char* dicts[] = {"Box_Color", "Box_Is_Single", "Box_Up_Down", "Machine_Color", "Machine_Color_Double",
                           "Machine_Double", "Machine_Split_Count", "Box_Key_Grid", "Box_Chain_Grid",
                           "Box_Chain_Count", "Roboat_Machine_Value", "Roboat_Machine_Pos_Start",
                           "Roboat_Machine_Pos_End"};
    ValueMap root;
    uint32_t x = 12345;
    // Unsigned arithmetic wraps, so the generator needs no overflow check. Its low bits repeat
    // quickly, hence the shift before the remainder; results lie in 0..6. The first step from
    // 12345 gives 3554416254, shifted 54236, remainder 0.
    auto next = [&] { return x = x * 1103515245u + 12345u, static_cast<int>((x >> 16) % 7); };
    for (int level = 1; level <= 100; ++level) {
        // The remainders vary the levels: level 15 gets 26 moves, one robot and both views on,
        // while level 10 gets 21 moves and neither.
        ValueMap l{{"Total_Moves", Value(20 + level % 9)}, {"Total_Square", Value(64)}, {"Total_Box", Value(18)},
                   {"Total_Machine", Value(12)}, {"Square_Scale", Value(0.85)}, {"Box_Diff", Value(76)},
                   {"Is_Roboat_View", Value(level % 5 == 0)}, {"Total_Roboat", Value(level % 5 == 0 ? 1 : 0)},
                   {"Is_Lock_View", Value(level % 3 == 0)}};
        for (const char* d : dicts) {
            ValueMap m;
            for (int k = 1; k <= 13; ++k) m.emplace(eng::format("Entry_%d", k), Value(next()));
            l.emplace(d, Value(std::move(m)));
        }
        ValueVector cells, names;
        for (int k = 0; k < 40; ++k) cells.emplace_back(next());
        for (int k = 0; k < 8; ++k) names.emplace_back(eng::format("PA_Grid_Single_%d_%d.png", level, k));
        l.emplace("Cells", Value(std::move(cells)));
        l.emplace("Pictures", Value(std::move(names)));
        root.emplace(eng::format("Main_Level_%d", level), Value(std::move(l)));
    }
    return eng::writePlistXml(Value(std::move(root)));
}

const std::string& sample() {
    // Built on the first call and then shared. Both benchmarks call this before their loop, so
    // generation stays out of the timings.
    static const std::string text = levelFile();
    return text;
}

void BM_PugixmlDom(benchmark::State& state) {
    const std::string& text = sample();
    for (auto _ : state) {
        // Declared inside the loop, so freeing the tree is timed as well, as it is for the result
        // in the reader's benchmark.
        pugi::xml_document doc;
        // load_buffer parses a private copy, which leaves the shared text intact for the next
        // iteration.
        pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!r) state.SkipWithError(r.description());
        benchmark::DoNotOptimize(doc.first_child().internal_object());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["file_bytes"] = static_cast<double>(text.size());
}

void BM_QuillorPlistReader(benchmark::State& state) {
    const std::string& text = sample();
    for (auto _ : state) {
        eng::PlistResult r = eng::parsePlist(text, "Duv_Level_Data.plist");
        if (!r.ok()) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.root.asValueMap().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["file_bytes"] = static_cast<double>(text.size());
}

BENCHMARK(BM_PugixmlDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuillorPlistReader)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
