// Replays every input kept for the fuzzers (fuzz/seeds/NAME and the findings kept in
// tests/fuzz_inputs/NAME) through the same reader functions the libFuzzer programs call, so a
// fault once found stays fixed in the normal and sanitizer builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    void (*run)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"plist", fuzz::plist},           {"level_file", fuzz::levelFile}, {"level_source", fuzz::levelSource},
    {"store", fuzz::storeFile},       {"sim_script", fuzz::simScript}, {"particles", fuzz::emitterDef},
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, EveryKeptInputReadsWithoutFault) {
    const Target& t = GetParam();
    int replayed = 0;
    for (const char* root : {"fuzz/seeds/", "tests/fuzz_inputs/"}) {
        const fs::path dir = fs::path(QUILLOR_SOURCE_DIR) / (std::string(root) + t.name);
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            SCOPED_TRACE(entry.path().string());
            const std::string bytes = slurp(entry.path());
            t.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            // Every prefix too: a file cut short is the commonest damage.
            for (size_t n = 0; n < bytes.size(); n += 1 + bytes.size() / 64)
                t.run(reinterpret_cast<const uint8_t*>(bytes.data()), n);
            ++replayed;
        }
    }
    if (std::string(t.name) != "sim_script" && std::string(t.name) != "level_source") {
        EXPECT_GT(replayed, 0) << "no kept inputs for " << t.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzInputs, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// The seeds are only worth their place when they reach past the first check of each reader.
TEST(FuzzSeeds, ReachTheReadersWholeAndSound) {
    const fs::path seeds = fs::path(QUILLOR_SOURCE_DIR) / "fuzz/seeds";
    std::map<std::string, eng::StoreValue> values;
    std::string why;
    ASSERT_TRUE(eng::FileStore::parse(slurp(seeds / "store/progress.store"), values, &why)) << why;
    EXPECT_EQ(values.size(), 5u);
    EXPECT_EQ(values["Name"].s, "Quill\tor\n");
    for (const char* f : {"plist/kinds.bplist", "plist/kinds.plist", "level_file/Duv_Level_Data.bplist",
                          "particles/Color_Partical.bplist"}) {
        eng::PlistResult r = eng::parsePlist(slurp(seeds / f), f);
        EXPECT_TRUE(r.ok()) << f << ": " << r.error;
    }
    eng::PlistResult level = eng::parsePlist(slurp(seeds / "level_file/Duv_Level_Data.bplist"), "bplist");
    LevelReadResult one = readLevelData(level.root, 1);
    EXPECT_TRUE(one.ok()) << one.error;
    eng::EmitterDef def;
    eng::PlistResult particle = eng::parsePlist(slurp(seeds / "particles/Color_Partical.bplist"), "bplist");
    EXPECT_TRUE(eng::parseEmitterDef(particle.root.asValueMap(), def, &why)) << why;
}

}  // namespace

namespace {

// Found by the level-source fuzzer: an anchor far beyond an int was converted to int for the
// message (undefined behaviour); the message now gives the span as it is.
TEST(FuzzFindings, AnchorFarOffTheCanvasIsNamedAsItIs) {
    const std::string text =
        slurp(fs::path(QUILLOR_SOURCE_DIR) / "tests/fuzz_inputs/level_source/anchor_beyond_int.txt");
    levels::ParseResult r = levels::parseLevelSource(text, "levels/level_007.txt");
    ASSERT_TRUE(r.level.has_value());
    std::string anchor;
    for (const levels::Diagnostic& d : levels::checkLevelSource(*r.level))
        if (d.reason.find("the board spans") != std::string::npos) anchor = d.text();
    EXPECT_NE(anchor.find("spans x 4744444444"), std::string::npos) << anchor;
    EXPECT_NE(anchor.find("levels/level_007.txt:4:"), std::string::npos) << anchor;
}

}  // namespace
