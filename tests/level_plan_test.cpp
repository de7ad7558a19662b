// The level plan: the table the generator makes missing levels from.
#include <gtest/gtest.h>

#include <map>

#include "tools/levels/curve_table.h"
#include "tools/levels/cutters.h"
#include "tools/levels/level_plan.h"
#include "tools/levels/level_source.h"

namespace levels {
namespace {

// A level that keeps the place the plan made it for: the first steps, the boards kept as first
// drawn, each chapter's and wave's opening, the breathers and the spare. The others were ordered
// inside their chapter by what they measure, after they were made.
bool keepsItsPlace(int level) {
    if (level < 11 || level > 137 || levelIsKeptAsDrawn(level) || plannedBreather(level) || opensAChapter(level))
        return true;
    return level > 50 && (level - 51) % 8 == 0;
}

// Every generated level number once, in order, and each board that kept its place on the grid
// its row plans: a row moved, dropped or mistyped in the table shows here.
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
    int checked = 0;
    for (const LevelWish& w : plan) {
        ASSERT_TRUE(shipped.count(w.level)) << "level " << w.level;
        if (!keepsItsPlace(w.level)) continue;
        ++checked;
        EXPECT_EQ(shipped[w.level]->columns, w.columns) << "level " << w.level;
        EXPECT_EQ(shipped[w.level]->rows, w.rows) << "level " << w.level;
    }
    EXPECT_GE(checked, 30);
}

}  // namespace
}  // namespace levels
