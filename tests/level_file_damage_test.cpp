// Damaged level files: cut short anywhere or with bytes garbled, they are refused with a reason
// or read as sound levels; never a crash, never half a level.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/files.h"
#include "play/level_data.h"

namespace {

std::string shippedLevelFile() {
    std::ifstream in(std::string(QUILLOR_ASSETS_DIR) + "/Duv_Level_Data.plist", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int soundReads = 0, refusedReads = 0;

void readAllLevels(const std::string& bytes) {
    eng::PlistResult p = eng::parsePlist(bytes, "damaged.plist");
    if (!p.ok()) {
        EXPECT_FALSE(p.error.empty());
        return;
    }
    ++soundReads;
    for (int level : {1, 2, 3, 9}) {
        LevelReadResult r = readLevelData(p.root, level);
        if (r.ok()) {
            EXPECT_GE(static_cast<int>(r.data->Box_Color.size()), r.data->Total_Box);
            EXPECT_EQ(r.data->Machine_Split_Count.back(), r.data->Total_Machine);
        } else {
            EXPECT_FALSE(r.error.empty());
            ++refusedReads;
        }
    }
}

TEST(LevelDataDamaged, TruncatedAndGarbledFilesNeverCrash) {
    // A small sound file: four shipped levels.
    eng::PlistResult shipped = eng::parsePlist(shippedLevelFile(), "Duv_Level_Data.plist");
    ASSERT_TRUE(shipped.ok()) << shipped.error;
    eng::ValueMap few;
    for (const char* key : {"Main_Level_1", "Main_Level_2", "Main_Level_3", "Main_Level_9"})
        if (auto it = shipped.root.asValueMap().find(key); it != shipped.root.asValueMap().end()) few[key] = it->second;
    ASSERT_EQ(few.size(), 4u);
    const std::string head = eng::writePlistXml(few);
    readAllLevels(head);
    for (size_t cut = 0; cut < head.size(); cut += 61) readAllLevels(head.substr(0, cut));
    uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    };
    for (int round = 0; round < 1500; ++round) {
        std::string bad = head;
        for (int k = 0; k < 1 + round % 5; ++k) {
            const size_t at = next() % bad.size();
            static const char junk[] = "<>/0123456789-x\"&";
            bad[at] = junk[next() % (sizeof junk - 1)];
        }
        readAllLevels(bad);
    }
    // Garbling inside values leaves files that parse; the reader must have met some of them.
    EXPECT_GT(soundReads, 50);
    EXPECT_GT(refusedReads, 20);
    std::printf("%d damaged files parsed, %d levels refused\n", soundReads, refusedReads);
}

}  // namespace
