// The level plan: the table the generator makes missing levels from.
#include <gtest/gtest.h>

#include <map>

#include "tools/levels/level_plan.h"
#include "tools/levels/level_source.h"

namespace levels {
namespace {

// Every generated level number once, in order, and each shipped board on the grid its row plans:
// a row moved, dropped or mistyped in the table shows here.
TEST(LevelPlan, PlansEveryLevelOnceOnTheGridItShipsWith) {
    const std::vector<LevelWish> plan = levelPlan();
    std::vector<int> numbers, expected;
    for (const LevelWish& w : plan) numbers.push_back(w.level);
    for (int n = 3; n <= 137; ++n) expected.push_back(n);
    expected.push_back(150);
    ASSERT_EQ(numbers, expected);

    const LevelSet set = loadLevelDirectory(std::string(QUILLOR_SOURCE_DIR) + "/levels");
    ASSERT_TRUE(set.errors.empty());
    std::map<int, const LevelSource*> shipped;
    for (const LevelSource& lv : set.levels) shipped[lv.level] = &lv;
    for (const LevelWish& w : plan) {
        ASSERT_TRUE(shipped.count(w.level)) << "level " << w.level;
        EXPECT_EQ(shipped[w.level]->columns, w.columns) << "level " << w.level;
        EXPECT_EQ(shipped[w.level]->rows, w.rows) << "level " << w.level;
    }
}

}  // namespace
}  // namespace levels
