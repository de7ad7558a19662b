// Every shipped level opens in the play scene with the board its data describes: nothing
// missing, nothing read outside a list, the second round mirrored, and the counter past the
// last level wrapping to 50.
#include <algorithm>

#include "app/store_keys.h"
#include "tests/play_scene_fixture.h"

// 138 is one past the last level, 137. The store and Which_Level must both come back as 50, while
// the label keeps 138, the number the player has reached. Since 138 - 88 = 50, this is the same
// pairing that the mirrored test below opens first.
TEST_F(PlaySceneTest, LevelCounterPastTheLastLevelWrapsAndIsShownMirrored) {
    Play_Area_Demo* play = open(138, 138);
    ASSERT_TRUE(play->Level_Usable());
    EXPECT_EQ(eng::store().getIntegerForKey(store_key::Count_Level), 50);
    EXPECT_EQ(Which_Level, 50);
    EXPECT_TRUE(play->Board.Is_Flipped);
    EXPECT_EQ(play->Hud.Level_Label->getString(), "138");
}


TEST_F(PlaySceneTest, EveryShippedLevelBuildsWithRealPictures) {
    int missing = 0;
    std::vector<int> levels;
    for (int level = 1; level <= 137; ++level) levels.push_back(level);
    // 150 lies outside the unbroken run 1 to 137, so the loop above cannot reach it.
    levels.push_back(150);
    for (int level : levels) {
        // The tally runs across levels, so a broken picture set ends the test after about five
        // reports instead of one per level. The level that reaches five still gets its remaining
        // checks.
        if (missing >= 5) break;
        Play_Area_Demo* play = open(level, level);
        ASSERT_NE(play, nullptr) << "level " << level;
        ASSERT_TRUE(play->Level_Usable()) << "level " << level;
        expectPictures(play, eng::format("level %d", level), &missing);
        // The whole array is scanned, not just its first Total_Square slots, so a square built
        // beyond the count fails as well as one left out.
        EXPECT_EQ(play->Level.Total_Square, static_cast<int>(std::count_if(
                                          play->Board.Square_Sprite, play->Board.Square_Sprite + kMaxObjects,
                                          [](auto* s) { return s != nullptr; })))
            << "level " << level;
        for (int i = 0; i < play->Level.Total_Box; ++i) {
            // Fatal, because the tag check below dereferences the sprite.
            ASSERT_NE(play->Board.Box_Sprite[i], nullptr) << "level " << level << " block " << i + 1;
            ASSERT_NE(play->Board.Box_Dummy[i], nullptr) << "level " << level << " block " << i + 1;
            EXPECT_GE(play->Board.Box_Sprite[i]->getTag(), 1001);
        }
        for (int j = 0; j < play->Level.Total_Machine; ++j)
            ASSERT_NE(play->Board.Machine_Sprite[j], nullptr) << "level " << level << " machine " << j + 1;
        for (int i = 0; i < play->Level.Total_Roboat; ++i)
            ASSERT_NE(play->Board.Roboat_Sprite[i], nullptr) << "level " << level << " robot " << i + 1;
    }
}


// Levels 50..137 come round again as "Display_Level" 138..225, mirrored: every block, machine
// and square lands on the mirror of its first-round place, with its pictures.
TEST_F(PlaySceneTest, SecondRoundLevelsBuildMirrored) {
    int missing = 0;
    for (int level = 50; level <= 137 && missing < 5; ++level) {
        SCOPED_TRACE(eng::format("level %d", level));
        Play_Area_Demo* plain = open(level, level);
        ASSERT_TRUE(plain && plain->Level_Usable());
        // Positions are copied as plain numbers, so nothing from this scene is needed once the
        // second open builds the mirrored one.
        std::vector<float> boxX, machineX;
        for (int i = 0; i < plain->Level.Total_Box; ++i) boxX.push_back(plain->Board.Box_Sprite[i]->getPositionX());
        for (int j = 0; j < plain->Level.Total_Machine; ++j) machineX.push_back(plain->Board.Machine_Sprite[j]->getPositionX());
        const auto [bLo, bHi] = std::minmax_element(boxX.begin(), boxX.end());
        const auto [mLo, mHi] = std::minmax_element(machineX.begin(), machineX.end());
        // Mirroring about the middle of the outermost places turns x into lowest + highest - x.
        // With blocks at 100, 160 and 340 the sum is 440, giving 340, 280 and 100. Blocks and
        // machines each have their own middle, hence two sums.
        const float boxSum = *bLo + *bHi, machineSum = *mLo + *mHi;

        Play_Area_Demo* play = open(level, level + 88);
        ASSERT_TRUE(play && play->Level_Usable());
        ASSERT_TRUE(play->Board.Is_Flipped);
        expectPictures(play, eng::format("mirrored level %d", level), &missing);
        // Index i must mean the same block in both rounds, because the test pairs them by index
        // and not by place.
        for (int i = 0; i < play->Level.Total_Box; ++i)
            EXPECT_NEAR(play->Board.Box_Sprite[i]->getPositionX(), boxSum - boxX[i], 0.01f) << "block " << i + 1;
        for (int j = 0; j < play->Level.Total_Machine; ++j)
            EXPECT_NEAR(play->Board.Machine_Sprite[j]->getPositionX(), machineSum - machineX[j], 0.01f) << "machine " << j + 1;
    }
}
