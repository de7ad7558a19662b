// The play scene's set-up and board on the headless engine, with the real generated pictures:
// HUD, coin gifts, booster locks, touch lock, unusable levels, block tags, machine names and
// z-orders, mirroring, the machine pulse, robots, keys / chains / padlocks and the key flight.
// Small levels written by the test pin exact layouts.
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "play/opacity_marks.h"
#include "tests/play_scene_fixture.h"

// --- set-up and HUD ------------------------------------------------------------------------------

TEST_F(PlaySceneTest, HudShowsCoinsLevelAndMoves) {
    // The first argument picks the level data and the second the displayed level number. Other
    // tests keep the data at 2 and vary the displayed number to reach rules that depend on it.
    Play_Area_Demo* play = open(2, 2);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->Level_Usable());
    EXPECT_EQ(play->Hud.Coin_Label->getString(), "500");
    EXPECT_EQ(play->Hud.Level_Label->getString(), "2");
    EXPECT_EQ(play->Hud.Move_Label->getString(), eng::format("%d", play->Level.Total_Moves));
    // Being children of the icon and the panel, the label and the settings button move and scale
    // with them.
    EXPECT_EQ(play->Hud.Coin_Label->getParent(), play->Hud.Upper_Coin_Icon);
    EXPECT_EQ(play->Hud.Upper_Setting_Button->getParent(), play->Hud.Upper_Panel);
    EXPECT_EQ(play->Stage.Game_Helper->getParent(), play->Stage.Board_Layer);
    // Local z-order ranks siblings, so within the board layer 10001 puts the helper above robots
    // at 3, robot dummies at 5 and the flying key at 10.
    EXPECT_EQ(play->Stage.Game_Helper->getLocalZOrder(), 10001);
    EXPECT_NE(play->Stage.Game_Helper->Hint_Hand_Sprite, nullptr);
    EXPECT_EQ(play->Stage.Board_Layer->getLocalZOrder(), 2);
    EXPECT_TRUE(play->Stage.Touch_Listener->isEnabled());
    // Touches work as soon as the level is set up, but the back key starts disabled and is
    // switched on by a timer.
    EXPECT_FALSE(play->Stage.Key_Listener->isEnabled());
    advance(1.5);
    EXPECT_TRUE(play->Stage.Key_Listener->isEnabled()) << "the back key is live 1.5 s after set-up";
    EXPECT_TRUE(play->isUpdateScheduled());
    eng::Node* strip = play->getChildByTag(kBannerStripTag);
    ASSERT_NE(strip, nullptr);
    EXPECT_FLOAT_EQ(strip->getGlobalZOrder(), 1);
    EXPECT_FLOAT_EQ(strip->getContentSize().height, 85);
}

TEST_F(PlaySceneTest, EachSetUpAdvancesTheBackgroundCounterAndThreeWrapsToOne) {
    // The counter lives in the store, so it survives from one scene to the next. It steps 1, 2,
    // and the next step to 3 is stored as 1, so 3 is not seen after a set-up.
    for (int expected : {1, 2, 1, 2, 1}) {
        ASSERT_TRUE(open(2, 2)->Level_Usable());
        EXPECT_EQ(eng::store().getIntegerForKey(store_key::Count_Bg), expected);
    }
}

TEST_F(PlaySceneTest, WideCoinBalanceIsScaledDown) {
    eng::store().setIntegerForKey(store_key::Coin_Count, 1234567);
    Play_Area_Demo* play = open(2, 2);
    ASSERT_TRUE(play && play->Level_Usable());
    // Proves that this balance really passes the 75-unit limit; otherwise the scale check below
    // would say nothing about the shrinking rule.
    ASSERT_GT(play->Hud.Coin_Label->getContentSize().width, 75);
    EXPECT_FLOAT_EQ(play->Hud.Coin_Label->getScale(), 0.85f);
    eng::store().setIntegerForKey(store_key::Coin_Count, 5);
    // The scale is chosen when a scene is set up, so a changed balance needs a new scene to show
    // its effect here.
    play = open(2, 2);
    ASSERT_TRUE(play->Level_Usable());
    EXPECT_FLOAT_EQ(play->Hud.Coin_Label->getScale(), 1.0f);
}

TEST_F(PlaySceneTest, CoinGiftOnEveryEntryToLevelsSixAndTen) {
    struct Case {
        int displayLevel, gift;
    };
    // The gift follows the displayed level: the level data is number 2 in each case, and only
    // levels 6 and 10 pay. Their neighbours 5, 7 and 11 pin the exact match.
    for (Case c : {Case{5, 0}, Case{6, 100}, Case{7, 0}, Case{10, 200}, Case{11, 0}}) {
        // Reset for each case, since the gifts of the case before are still in the store.
        eng::store().setIntegerForKey(store_key::Coin_Count, 50);
        ASSERT_TRUE(open(2, c.displayLevel)->Level_Usable()) << "level " << c.displayLevel;
        EXPECT_EQ(eng::store().getIntegerForKey(store_key::Coin_Count), 50 + c.gift) << "level " << c.displayLevel;
        open(2, c.displayLevel);  // a retry gives it again
        // Two entries pay twice: level 6 goes from 50 to 150 to 250, and level 10 from 50 to 250
        // to 450.
        EXPECT_EQ(eng::store().getIntegerForKey(store_key::Coin_Count), 50 + 2 * c.gift) << "retry of " << c.displayLevel;
    }
}

TEST_F(PlaySceneTest, BoosterButtonsUnlockAtLevelsSixAndTen) {
    struct Case {
        int level;
        bool bombOpen, eaterOpen;
    };
    // Levels 5 and 9 sit just below the two unlock levels, and 40 shows that both boosters stay
    // open later.
    for (Case c : {Case{5, false, false}, Case{6, true, false}, Case{9, true, false}, Case{10, true, true},
                   Case{40, true, true}}) {
        Play_Area_Demo* play = open(2, c.level);
        ASSERT_TRUE(play && play->Level_Usable());
        const bool open[2] = {c.bombOpen, c.eaterOpen};
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(eng::format("level %d booster %d", c.level, k));
            EXPECT_EQ(play->Boosters.Booster_Button[k]->getOpacity(), open[k] ? opacity::kOpenBooster : opacity::kLockedBooster);
            // Picture names count boosters from 1 while the arrays count from 0, hence k + 1.
            EXPECT_EQ(play->Boosters.Booster_Button[k]->getTextureFile(),
                      eng::format(open[k] ? "PA_Hint_%d.png" : "PA_Hint_Lock_%d.png", k + 1));
            // The lock label is visible exactly when the booster is not open, and the price label
            // shows the opposite.
            EXPECT_NE(play->Boosters.Booster_Lock_Label[k]->isVisible(), open[k]);
            EXPECT_EQ(play->Boosters.Booster_Price_Label[k]->isVisible(), open[k]);
            // Both texts are filled in whatever the lock state; only visibility changes, so the
            // strings are checked for locked boosters too.
            EXPECT_EQ(play->Boosters.Booster_Price_Label[k]->getString(), k == 0 ? "100" : "200");
            EXPECT_EQ(play->Boosters.Booster_Lock_Label[k]->getString(), k == 0 ? "LVL 6" : "LVL 10");
            EXPECT_FLOAT_EQ(play->Boosters.Booster_Info_Popup[k]->getScale(), 0);
        }
    }
}

TEST_F(PlaySceneTest, BoosterRowMovesDownOnATallScreen) {
    // Must come before the scene is opened, because the set-up places the row from these screen
    // globals.
    Apply_Screen_Adaptation(Compute_Screen_Adaptation({1080, 2340}));
    // At a width of 640 this screen is 2340 * 640 / 1080 = 1386.7 units high; half of the 250.7
    // units beyond 1136 gives 125.3.
    ASSERT_NEAR(GameLayerPositionY, 125.3f, 0.5f);
    Play_Area_Demo* play = open(2, 2);
    ASSERT_TRUE(play && play->Level_Usable());
    const float sy = screenRatioY();
    // 157 * sy is the height of the row without the shift, so the difference is the shift alone.
    const float drop = 157 * sy - play->Boosters.Booster_Button[0]->getPositionY();
    // Ties the shift to the global, while the next line pins the number itself, 0.37 * 125.3 =
    // 46.4, so a change in either the factor or the global shows up.
    EXPECT_NEAR(drop, 0.37f * GameLayerPositionY, 0.01f);
    EXPECT_NEAR(drop, 46.4f, 0.2f);
    EXPECT_FLOAT_EQ(play->Boosters.Booster_Button[1]->getPositionY(), play->Boosters.Booster_Button[0]->getPositionY());
}

TEST_F(PlaySceneTest, LevelWithoutDataGoesHomeInsteadOfBuilding) {
    TestLevel broken;
    // Two colours for more blocks: building from such a list would read past its end, so the level
    // has to be refused before any sprite is made.
    broken.boxColor = {1, 2};  // shorter than Total_Box
    writeLevels({{1, broken}, {2, TestLevel{}}});
    struct Case {
        int countLevel;
        const char* what;
    };
    // Level 2 in the written file is valid, so the refusals come from the three requested levels:
    // one with bad data, one below the first level and one past the end.
    for (Case c : {Case{1, "a list shorter than its total"}, Case{0, "a counter of 0"},
                   Case{500, "a level the file does not have"}}) {
        SCOPED_TRACE(c.what);
        Play_Area_Demo* play = open(c.countLevel, c.countLevel);
        ASSERT_NE(play, nullptr);
        EXPECT_FALSE(play->Level_Usable());
        // An empty first slot shows that the build stopped before blocks and machines, not halfway
        // through them.
        EXPECT_EQ(play->Board.Box_Sprite[0], nullptr);
        EXPECT_EQ(play->Board.Machine_Sprite[0], nullptr);
        // With touches and updates both off, nothing can run play rules on the empty board while
        // the scene waits to be replaced.
        EXPECT_FALSE(play->Stage.Touch_Listener->isEnabled());
        EXPECT_FALSE(play->isUpdateScheduled());
        bool logged = false;
        // The level number is part of the searched text, so a line logged for another case cannot
        // satisfy this one.
        for (const auto& line : eng::logLines())
            logged |= line.text.find(eng::format("level %d cannot be played", c.countLevel)) != std::string::npos;
        EXPECT_TRUE(logged);
        // The change to the home screen is not immediate; it needs frames to run before the
        // running scene can be checked.
        advance(1.0);
        eng::Scene* running = eng::director().getRunningScene();
        ASSERT_NE(running, nullptr);
        ASSERT_FALSE(running->getChildren().empty());
        EXPECT_EQ(running->getChildren()[0]->className(), "Main_Screen");
    }
}

TEST_F(PlaySceneTest, TouchLockKeepsOnlyTheLatestReArm) {
    Play_Area_Demo* play = open(1, 1);
    ASSERT_TRUE(play && play->Level_Usable());
    // Timeline from here: the first call would re-arm at 0.5 s, and the second, made at 0.2 s,
    // re-arms at 1.2 s.
    play->set_touch_off(0.5f);
    EXPECT_FALSE(play->Stage.Touch_Listener->isEnabled());
    advance(0.2);
    play->set_touch_off(1.0f);
    // Now at 0.7 s, past the first re-arm time. If the second call had not replaced the first
    // timer, touches would already be on.
    advance(0.5);
    EXPECT_FALSE(play->Stage.Touch_Listener->isEnabled()) << "the first re-arm was cancelled";
    // Now at 1.15 s, just before the second re-arm; the next step goes to 1.25 s, just after it.
    advance(0.45);
    EXPECT_FALSE(play->Stage.Touch_Listener->isEnabled());
    advance(0.1);
    EXPECT_TRUE(play->Stage.Touch_Listener->isEnabled()) << "on 1.0 s after the second call";
}

TEST_F(PlaySceneTest, TouchLockDropsAPendingSelection) {
    Play_Area_Demo* play = open(1, 1);
    ASSERT_TRUE(play && play->Level_Usable());
    // Set by hand to stand for a touch-down on block 2 whose touch-up has not arrived. Block
    // numbers start at 1, so 0 means that no block is selected.
    play->Rules.Selected_Box = 2;
    play->set_touch_off(0.3f);
    EXPECT_EQ(play->Rules.Selected_Box, 0) << "a touch-up lost while locked must not leave block 2 armed";
}

// --- board ---------------------------------------------------------------------------------------

TEST_F(PlaySceneTest, BlockTagsCountPerColourInBlockOrder) {
    TestLevel l;
    // Each colour has its own run of tags, starting at 1001 for colour 1 and 200 higher for each
    // next colour. The two blocks of colour 2 therefore get 1201 and 1202, with the block of
    // colour 1 between them not counted.
    l.boxColor = {2, 1, 2};
    writeLevels({{1, l}});
    Play_Area_Demo* play = open(1, 1);
    ASSERT_TRUE(play->Level_Usable());
    EXPECT_EQ(play->Board.Box_Sprite[0]->getTag(), 1201);
    EXPECT_EQ(play->Board.Box_Sprite[1]->getTag(), 1001);
    EXPECT_EQ(play->Board.Box_Sprite[2]->getTag(), 1202);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(eng::format("block %d", i + 1));
        // Box_Point counts blocks from 1 and Box_Sprite from 0. The invisible dummy starts on the
        // same point as its block.
        EXPECT_EQ(play->Board.Box_Sprite[i]->getPosition(), Box_Point[i + 1]);
        EXPECT_EQ(play->Board.Box_Dummy[i]->getPosition(), Box_Point[i + 1]);
        EXPECT_FALSE(play->Board.Box_Dummy[i]->isVisible());
        EXPECT_EQ(play->Board.Box_Sprite[i]->getOpacity(), opacity::kFreeBlock);
        EXPECT_FLOAT_EQ(play->Board.Box_Sprite[i]->getPercentage(), 100);
    }
    // Orientation codes 1 and 2 reveal along the height and along the width.
    EXPECT_EQ(play->Board.Box_Sprite[0]->getMidpoint(), (eng::Vec2{0.5f, 0}));
    // The change rate limits the reveal to one axis: (0, 1) uncovers by height and (1, 0) by
    // width.
    EXPECT_EQ(play->Board.Box_Sprite[0]->getBarChangeRate(), (eng::Vec2{0, 1}));
    EXPECT_EQ(play->Board.Box_Sprite[0]->getSprite()->getTextureFile(), "PA_Grid_Single_1_2.png");
    EXPECT_EQ(play->Board.Box_Sprite[1]->getMidpoint(), (eng::Vec2{0, 0}));
    EXPECT_EQ(play->Board.Box_Sprite[1]->getBarChangeRate(), (eng::Vec2{1, 0}));
    // The number in the dummy picture's name is the orientation code, 2 for a block lying along
    // the width.
    EXPECT_EQ(play->Board.Box_Dummy[1]->getTextureFile(), "PA_Dummy_2.png");
}

TEST_F(PlaySceneTest, TwoColourMachinesAreNamedAndCarryTheSecondHalf) {
    TestLevel l;
    l.machineColor = {4, 1, 3, 2, 5, 6, 1, 2};
    // Read in step with the list above; 0 means no second colour. Machine 1 thus pairs 4 with 6,
    // machine 3 pairs 3 with itself, and machine 8 pairs 2 with 1.
    l.machineColor2 = {6, 0, 3, 0, 0, 0, 0, 1};
    writeLevels({{1, l}});
    Play_Area_Demo* play = open(1, 1);
    ASSERT_TRUE(play->Level_Usable());
    EXPECT_EQ(play->Board.Machine_Sprite[0]->getName(), "GY");
    EXPECT_EQ(play->Board.Machine_Sprite[2]->getName(), "NONE") << "equal colours name no pair";
    EXPECT_EQ(play->Board.Machine_Sprite[7]->getName(), "BR");
    EXPECT_EQ(play->Board.Machine_Sprite[1]->getName(), "") << "one-colour machines are not named";
    // A machine's tag is 1000 + 200 * (colour - 1), so colour 4 gives 1600, one below that
    // colour's first block tag of 1601. A two-colour machine is tagged by its first colour.
    EXPECT_EQ(play->Board.Machine_Sprite[0]->getTag(), 1600);
    EXPECT_EQ(play->Board.Machine_Sprite[5]->getTag(), 2000);

    EXPECT_EQ(play->Board.Machine_Sprite[0]->getTextureFile(), "PA_MH_R_4_Base_1.png");
    // With an empty picture size the position check below would compare zero with zero and pass
    // without proving anything.
    ASSERT_GT(play->Board.Machine_Sprite[0]->getContentSize().width, 0);
    ASSERT_EQ(play->Board.Machine_Sprite[0]->getChildren().size(), 1u);
    auto* half = dynamic_cast<eng::Sprite*>(play->Board.Machine_Sprite[0]->getChildren()[0]);
    ASSERT_NE(half, nullptr);
    // The first colour is the base sprite itself and the second is its child, centred on it, so
    // both halves move and scale together.
    EXPECT_EQ(half->getTextureFile(), "PA_MH_L_6_Base_1.png");
    const eng::Size base = play->Board.Machine_Sprite[0]->getContentSize();
    EXPECT_EQ(half->getPosition(), (eng::Vec2{base.width * 0.5f, base.height * 0.5f}));
    auto* overlay = dynamic_cast<eng::Sprite*>(play->Board.Machine_Anim_Sprite[0]->getChildByTag(kTagSecondOverlay));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getTextureFile(), "PA_MH_L_6_Base_1_Ani_1.png");
    // Machine 2 has one colour, so it gets no second overlay; code that looks the overlay up by
    // tag must accept null.
    EXPECT_EQ(play->Board.Machine_Anim_Sprite[1]->getChildByTag(kTagSecondOverlay), nullptr);
    // Machines 1 and 2 are both on side 1, so these two names differ by colour and by the choice
    // between the two-colour and one-colour picture sets.
    EXPECT_EQ(play->Board.Machine_Top_Sprite[0]->getTextureFile(), "PA_MH_R_4_Base_1_Ani_1.png");
    EXPECT_EQ(play->Board.Machine_Top_Sprite[1]->getTextureFile(), "PA_MF_1_Base_1_Ani_1.png");
}

TEST_F(PlaySceneTest, MachineOverlaysSitAtTheirSideFractions) {
    writeLevels({{1, TestLevel{}}});
    for (bool mirrored : {false, true}) {
        // Displayed level 140 falls in a mirrored range, so the same level data is built once
        // plain and once mirrored.
        Play_Area_Demo* play = open(1, mirrored ? 140 : 1);
        ASSERT_TRUE(play && play->Level_Usable());
        ASSERT_EQ(play->Board.Is_Flipped, mirrored);
        struct Case {
            int machine;  // 0-based; sides 1,1,2,2,3,3,4,4
            eng::Vec2 fraction, mirroredFraction;
            int z;
        };
        // One machine per side is enough. Mirroring turns an x fraction f into 1 - f, so 0.2 and
        // 0.8 swap for sides 2 and 4, while 0.5 stays put for sides 1 and 3; y fractions do not
        // change.
        for (Case c : {Case{0, {0.5f, 0.28f}, {0.5f, 0.28f}, 0}, Case{2, {0.2f, 0.6f}, {0.8f, 0.6f}, 2},
                       Case{4, {0.5f, 0.8f}, {0.5f, 0.8f}, 0}, Case{6, {0.8f, 0.6f}, {0.2f, 0.6f}, 2}}) {
            SCOPED_TRACE(eng::format("machine %d mirrored %d", c.machine + 1, mirrored));
            eng::Sprite* top = play->Board.Machine_Top_Sprite[c.machine];
            // The fractions apply to the unscaled size of the base picture, although the overlay
            // is a child of the animation sprite.
            const eng::Size base = play->Board.Machine_Sprite[c.machine]->getContentSize();
            const eng::Vec2 f = mirrored ? c.mirroredFraction : c.fraction;
            EXPECT_EQ(top->getParent(), play->Board.Machine_Anim_Sprite[c.machine]);
            EXPECT_NEAR(top->getPositionX(), base.width * f.x, 1e-3);
            EXPECT_NEAR(top->getPositionY(), base.height * f.y, 1e-3);
            EXPECT_EQ(top->getLocalZOrder(), c.z);
            // Only overlays of sides 2 and 4 are turned around on a mirrored board, machine
            // indices 2 and 6 here.
            EXPECT_EQ(top->isFlippedX(), mirrored && (c.machine == 2 || c.machine == 6));
        }
    }
}

TEST_F(PlaySceneTest, MachineZOrdersFollowTheTutorials) {
    struct Case {
        int level;
        int sideZ[4];  // z-order of the machines of sides 1..4
    };
    // The displayed level decides the order while the layout stays the same. Level 6 keeps every
    // side at 0, level 10 raises all four to 3, and levels 7 and 1 raise side 3 alone.
    for (Case c : {Case{6, {0, 0, 0, 0}}, Case{10, {3, 3, 3, 3}}, Case{7, {0, 0, 3, 0}}, Case{1, {0, 0, 3, 0}}}) {
        Play_Area_Demo* play = open(2, c.level);
        ASSERT_TRUE(play->Level_Usable());
        for (int j = 0; j < play->Level.Total_Machine; ++j) {
            const int side = play->Machine_Side(j + 1);
            SCOPED_TRACE(eng::format("level %d machine %d side %d", c.level, j + 1, side));
            EXPECT_EQ(play->Board.Machine_Sprite[j]->getLocalZOrder(), c.sideZ[side - 1]);
            // Base and animation sprite must share one z-order; raising just one of them would let
            // something be drawn between the two.
            EXPECT_EQ(play->Board.Machine_Anim_Sprite[j]->getLocalZOrder(), c.sideZ[side - 1]);
            EXPECT_EQ(play->Board.Machine_Sprite[j]->getPosition(), Machine_Point[j + 1]);
        }
    }
}

TEST_F(PlaySceneTest, MirroringFollowsTheDisplayedLevel) {
    Play_Area_Demo* plain = open(2, 40);
    ASSERT_TRUE(plain && plain->Level_Usable());
    ASSERT_FALSE(plain->Board.Is_Flipped);
    std::vector<float> xs;
    // Copied now because Square_Point is a global that each later open fills again.
    for (int k = 1; k <= plain->Level.Total_Square; ++k) xs.push_back(Square_Point[k].x);
    const float lo = *std::min_element(xs.begin(), xs.end()), hi = *std::max_element(xs.begin(), xs.end());

    struct Case {
        int displayLevel;
        bool mirrored;
    };
    // The cases sit on range edges: 225 is mirrored and 226 is not, 402 is mirrored and 403 is
    // not.
    for (Case c : {Case{138, true}, Case{225, true}, Case{226, false}, Case{315, true}, Case{402, true},
                   Case{403, false}}) {
        Play_Area_Demo* play = open(2, c.displayLevel);
        ASSERT_TRUE(play && play->Level_Usable());
        SCOPED_TRACE(eng::format("Display_Level %d", c.displayLevel));
        ASSERT_EQ(play->Board.Is_Flipped, c.mirrored);
        for (int k = 1; k <= play->Level.Total_Square; ++k) {
            // Reflection about the middle of the board: with lo = 100 and hi = 500, a square at
            // 180 moves to 420. The outermost squares trade places, so the board covers the same
            // width.
            const float expected = c.mirrored ? lo + hi - xs[k - 1] : xs[k - 1];
            EXPECT_NEAR(Square_Point[k].x, expected, 1e-3) << "square " << k;
            EXPECT_NEAR(play->Board.Square_Sprite[k - 1]->getPositionX(), expected, 1e-3);
            if (c.mirrored) {
                EXPECT_NEAR(play->Board.Flipped_Square_X[k - 1], expected, 1e-3);
            }
        }
        if (c.mirrored) {
            // The stored limits equal those of the plain board, since reflection swaps the
            // extremes without changing them.
            EXPECT_FLOAT_EQ(play->Board.Flip_Min_Max[0], lo);
            EXPECT_FLOAT_EQ(play->Board.Flip_Min_Max[1], hi);
        }
    }
}

TEST_F(PlaySceneTest, MachinePulseIsStaggeredByATenthPerMachine) {
    Play_Area_Demo* play = open(1, 1);
    ASSERT_TRUE(play && play->Level_Usable());
    ASSERT_GE(play->Level.Total_Machine, 3);
    // Lowering the total limits the pulse to the first three machines; the sprites of the others
    // remain on the board.
    play->Level.Total_Machine = 3;  // the pulse of exactly three machines
    play->Machine_Scale_Effetcs();
    const float s = play->Level.Square_Scale;
    // At 0.25 s the first two pulses are already over and the third is still under way, which
    // shows the delay between neighbours.
    advance(0.25);
    EXPECT_FLOAT_EQ(play->Board.Machine_Sprite[0]->getScale(), s);
    EXPECT_FLOAT_EQ(play->Board.Machine_Sprite[1]->getScale(), s);
    EXPECT_LT(play->Board.Machine_Sprite[2]->getScale(), s - 0.1f) << "the third is shrinking at 0.25 s";
    EXPECT_GT(play->Board.Machine_Anim_Sprite[2]->getNumberOfRunningActions(), 1) << "pulse beside the animation";
    advance(0.05);
    // The pulse has to end exactly on the level's own scale, or repeated pulses would slowly
    // change the size of the machines.
    EXPECT_FLOAT_EQ(play->Board.Machine_Sprite[2]->getScale(), s);
    EXPECT_EQ(play->Board.Machine_Sprite[2]->getNumberOfRunningActions(), 0) << "done at 0.3 s";
    EXPECT_EQ(play->Board.Machine_Anim_Sprite[2]->getNumberOfRunningActions(), 1) << "only the animation remains";
}

TEST_F(PlaySceneTest, MachineAnimationsHaveTheFramesOfTheirSide) {
    Play_Area_Demo* play = open(1, 1);
    ASSERT_TRUE(play && play->Level_Usable());
    for (int j = 0; j < play->Level.Total_Machine; ++j) {
        eng::Animation* a = play->Board.Machine_Animation[j];
        ASSERT_NE(a, nullptr);
        const int side = play->Machine_Side(j + 1);
        ASSERT_EQ(a->getFrames().size(), 6u);
        // Frames are chosen by the machine's side, not its colour, and are numbered from 1 to 6.
        EXPECT_EQ(a->getFrames()[0], eng::format("PA_MF_Ani_%d_1.png", side));
        EXPECT_EQ(a->getFrames()[5], eng::format("PA_MF_Ani_%d_6.png", side));
        // The delay may differ between machines, so only its range is pinned: 0.07 s is allowed
        // and 0.15 s is not.
        EXPECT_GE(a->getDelayPerFrame(), 0.07f);
        EXPECT_LT(a->getDelayPerFrame(), 0.15f);
        EXPECT_EQ(play->Board.Machine_Anim_Sprite[j]->getNumberOfRunningActions(), 1);
    }
}

TEST_F(PlaySceneTest, RobotsStandBesideTheirStartMachines) {
    TestLevel l = largeLevel();
    // One robot per side: machine slots 2 (top), 6 (right), 13 (bottom), 19 (left).
    l.robots = true;
    // The three lists are read in step: robot 1 is on side 1 and goes from machine 2 to machine 3.
    // Machine numbers count from 1.
    l.robotSide = {1, 2, 3, 4};
    l.robotStart = {2, 6, 13, 19};
    l.robotEnd = {3, 7, 14, 20};
    writeLevels({{9, l}});
    for (bool mirrored : {false, true}) {
        // Displayed level 150 mirrors the board while the level data stays number 9.
        Play_Area_Demo* play = open(9, mirrored ? 150 : 9);
        ASSERT_TRUE(play->Level_Usable());
        ASSERT_EQ(play->Board.Is_Flipped, mirrored);
        EXPECT_TRUE(play->Board.Board_Ready);
        const eng::Size size = play->Board.Machine_Sprite[0]->getContentSize();
        ASSERT_GT(size.width, 0) << "robots measure the real machine picture";
        // Robot offsets are fractions of the machine picture as drawn, so the picture size is
        // multiplied by the level's scale first.
        const float w = size.width * l.scale, h = size.height * l.scale;
        struct Case {
            float dx, dy;
            bool flipped;
        };
        // Offsets are held within 24 units of the machine, inside the pacing's start tolerance.
        auto held = [](float d) { return std::clamp(d, -24.0f, 24.0f); };
        // For a drawn height of 80, 0.25 * h is 20 and stays; for 100 it would be 25 and is held
        // at 24. Sides 2 and 4 lean in opposite x directions, and mirroring swaps these directions
        // and flips the picture.
        const Case expected[4] = {{0, held(0.25f * h), false},
                                  {held((mirrored ? -0.05f : 0.05f) * w), held(0.26f * h), mirrored},
                                  {0, held(0.11f * h), false},
                                  {held((mirrored ? 0.05f : -0.05f) * w), held(0.26f * h), mirrored}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(eng::format("robot %d mirrored %d", i + 1, mirrored));
            const eng::Vec2 m = Machine_Point[l.robotStart[i]];
            // The dummy stands exactly on the start machine, while the visible robot is shifted
            // from it by the held offset.
            EXPECT_EQ(play->Board.Roboat_Dummy[i]->getPosition(), m);
            EXPECT_FALSE(play->Board.Roboat_Dummy[i]->isVisible());
            EXPECT_NEAR(play->Board.Roboat_Sprite[i]->getPositionX(), m.x + expected[i].dx, 1e-3);
            EXPECT_NEAR(play->Board.Roboat_Sprite[i]->getPositionY(), m.y + expected[i].dy, 1e-3);
            EXPECT_EQ(play->Board.Roboat_Sprite[i]->isFlippedX(), expected[i].flipped);
            EXPECT_EQ(play->Board.Roboat_Sprite[i]->getTextureFile(), eng::format("PA_Robot_%d.png", i + 1));
            EXPECT_EQ(play->Board.Roboat_Sprite[i]->getLocalZOrder(), 3);
            EXPECT_EQ(play->Board.Roboat_Dummy[i]->getLocalZOrder(), 5);
        }
    }
}

TEST_F(PlaySceneTest, LevelsWithoutRobotsAreNeverBoardReady) {
    Play_Area_Demo* play = open(1, 1);
    ASSERT_TRUE(play && play->Level_Usable());
    EXPECT_FALSE(play->Level.Is_Roboat_View);
    // Set-up has finished here, yet the flag stays false, so it cannot be used as a general sign
    // that a level has been built.
    EXPECT_FALSE(play->Board.Board_Ready);
}

// --- keys, locks and chains ----------------------------------------------------------------------

TEST_F(PlaySceneTest, ChainsAndPadlocksForOneToFourChainsInBothOrientations) {
    TestLevel l = largeLevel();
    l.locks = true;
    // Blocks 1..8 chained with 4,1,2,3 chains, vertical then horizontal; block 9 listed with 0.
    l.boxUpDown = {1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    l.chains = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Read in step with the block numbers above: block 1 has four chains, block 2 one, and so on.
    // Blocks 1 to 4 are vertical and 5 to 8 repeat the same counts horizontally.
    l.chainCounts = {4, 1, 2, 3, 4, 1, 2, 3, 0};
    l.keys = {12, 13, 14, 15};
    writeLevels({{9, l}});
    Play_Area_Demo* play = open(9, 9);
    ASSERT_TRUE(play->Level_Usable());

    EXPECT_EQ(play->Board.Box_Sprite[0]->getOpacity(), opacity::kChainedBlock) << "the head chained block is locked";
    // Blocks 2 to 8 carry chains as well but keep the free opacity, because only the head of the
    // chain list is marked. Opacity alone does not tell whether a block has chains.
    for (int n = 2; n <= 17; ++n) EXPECT_EQ(play->Board.Box_Sprite[n - 1]->getOpacity(), opacity::kFreeBlock) << "block " << n;

    for (int n = 1; n <= 9; ++n) {
        const int count = l.chainCounts[n - 1], upDown = l.boxUpDown[n - 1];
        const eng::Size block = play->Board.Box_Sprite[n - 1]->getContentSize();
        ASSERT_GT(block.width, 0) << "block " << n << " measures its real picture";
        for (int j = 0; j < kMaxChains; ++j) {
            SCOPED_TRACE(eng::format("block %d chain %d", n, j));
            // Chain_Sprite and Lock_Sprite are indexed by the block number itself, unlike
            // Box_Sprite, which needs n - 1.
            eng::Sprite* chain = play->Board.Chain_Sprite[n][j];
            if (j >= count) {
                // Slots past the count stay null, and block 9, listed with 0 chains, has none at
                // all.
                EXPECT_EQ(chain, nullptr);
                continue;
            }
            ASSERT_NE(chain, nullptr);
            EXPECT_EQ(chain->getParent(), play->Board.Box_Sprite[n - 1]);
            EXPECT_EQ(chain->getTextureFile(), upDown == 1 ? "PA_Chain.png" : "PA_Chain_2.png");
            // Row count - 1 holds the places for that many chains. Short rows are filled with
            // zeros, which are not read because j stays below count.
            static const float kAlong[4][4] = {{0.5f}, {0.25f, 0.75f}, {0.25f, 0.5f, 0.75f}, {0.2f, 0.4f, 0.6f, 0.8f}};
            const float along = kAlong[count - 1][j];
            // The place runs along the block's length and the other axis stays centred: two chains
            // on a vertical block sit at (0.5, 0.25) and (0.5, 0.75).
            const eng::Vec2 f = upDown == 1 ? eng::Vec2{0.5f, along} : eng::Vec2{along, 0.5f};
            EXPECT_NEAR(chain->getPositionX(), f.x * block.width, 1e-3);
            EXPECT_NEAR(chain->getPositionY(), f.y * block.height, 1e-3);

            eng::Sprite* lock = play->Board.Lock_Sprite[n][j];
            ASSERT_NE(lock, nullptr);
            // Padlock on chain, chain on block: this nesting carries both along when the block
            // moves.
            EXPECT_EQ(lock->getParent(), chain);
            EXPECT_EQ(lock->getTextureFile(), "PA_Lock.png");
            // Padlocks alternate across the block's width, so neighbours on a four-chain block sit
            // at 0.25, 0.75, 0.25 and 0.75.
            const float alt = j % 2 == 0 ? 0.25f : 0.75f;
            const eng::Vec2 lf = upDown == 1 ? eng::Vec2{alt, 0.5f} : eng::Vec2{0.5f, alt};
            const eng::Size cs = chain->getContentSize();
            EXPECT_NEAR(lock->getPositionX(), lf.x * cs.width, 1e-3);
            EXPECT_NEAR(lock->getPositionY(), lf.y * cs.height, 1e-3);
        }
    }
    for (int n : l.keys) {
        eng::Sprite* key = play->Board.Key_Icon_Sprite[n - 1];
        ASSERT_NE(key, nullptr) << "key on block " << n;
        EXPECT_EQ(key->getParent(), play->Board.Box_Sprite[n - 1]);
        const eng::Size block = play->Board.Box_Sprite[n - 1]->getContentSize();
        // The key sits slightly above the middle of its block, as a fraction of the block's
        // unscaled size.
        EXPECT_EQ(key->getPosition(), (eng::Vec2{0.5f * block.width, 0.55f * block.height}));
    }
    EXPECT_EQ(play->Board.Key_Icon_Sprite[0], nullptr);
}

TEST_F(PlaySceneTest, KeysAndChainsNeedTheLockFlag) {
    TestLevel l = largeLevel();
    // The lists below are filled in on purpose: with the flag off they must have no effect, and
    // the key list in the loaded level is empty too.
    l.locks = false;
    l.chains = {1};
    l.chainCounts = {2};
    l.keys = {5, 6};
    writeLevels({{9, l}});
    Play_Area_Demo* play = open(9, 9);
    ASSERT_TRUE(play->Level_Usable());
    EXPECT_TRUE(play->Level.Box_Key_Grid.empty());
    EXPECT_EQ(play->Board.Box_Sprite[0]->getOpacity(), opacity::kFreeBlock);
    // Both lines look at listed blocks: index 1 is block 1 in Chain_Sprite, and index 4 is block 5
    // in Key_Icon_Sprite.
    EXPECT_EQ(play->Board.Chain_Sprite[1][0], nullptr);
    EXPECT_EQ(play->Board.Key_Icon_Sprite[4], nullptr);
}

namespace {

// The flying key: the Board_Layer child drawn from "PA_Key.png" at z-order 10.
eng::Sprite* flyingKey(Play_Area_Demo* play) {
    // Only direct children are searched, so key icons, which hang on their blocks, are not found.
    // A parked key stays a child and would be found before a newer one, so a test needs a new
    // scene for each flight it follows.
    for (eng::Node* child : play->Stage.Board_Layer->getChildren())
        if (auto* s = dynamic_cast<eng::Sprite*>(child); s && s->getTextureFile() == "PA_Key.png") return s;
    return nullptr;
}

}  // namespace

TEST_F(PlaySceneTest, KeyFlightEndsOnTheHeadChainedBlock) {
    TestLevel l = largeLevel();
    l.locks = true;
    l.chains = {3};
    l.chainCounts = {2};
    l.keys = {10, 11};
    writeLevels({{9, l}});
    struct Case {
        int source, from;
        float delay;
    };
    // Source 2 starts at a block, 1 at a machine and 3 at neither. The delays cover both sides of
    // the 0.1 s that is taken off: 0.05 and 0.1 give no wait, and 1.0 gives 0.9 s.
    for (Case c : {Case{2, 10, 0.1f}, Case{1, 5, 0.05f}, Case{2, 11, 1.0f}, Case{3, 10, 0.1f}}) {
        SCOPED_TRACE(eng::format("source %d from %d delay %.2f", c.source, c.from, c.delay));
        Play_Area_Demo* play = open(9, 9);
        ASSERT_TRUE(play && play->Level_Usable());
        // Index 2 is block 3, the only entry in the chain list and therefore its head.
        const eng::Vec2 target = play->Board.Box_Sprite[2]->getPosition();
        const eng::Vec2 start = c.source == 2   ? play->Board.Box_Sprite[c.from - 1]->getPosition()
                                : c.source == 1 ? play->Board.Machine_Sprite[c.from - 1]->getPosition()
                                                : eng::Vec2{};  // any other source: the layer origin
        play->Key_Move_Effets(c.from, l.chains[0], c.delay, c.source);
        eng::Sprite* key = flyingKey(play);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->getLocalZOrder(), 10);
        EXPECT_EQ(key->getPosition(), start);
        EXPECT_FLOAT_EQ(key->getScale(), 0);

        const double wait = std::max(0.0f, c.delay - 0.1f);
        if (wait > 0) {
            // Stops one frame before the wait ends, the last moment at which the key must still
            // have scale 0.
            advance(wait - 1.0 / 60);
            EXPECT_FLOAT_EQ(key->getScale(), 0) << "still waiting";
        }
        // Follow the flight frame by frame. The key is parked in the very frame its 0.5 s
        // (30-frame) move ends, so the last place seen on the board is 29/30 of the way: the
        // end point that place implies is the chained block.
        eng::Vec2 last = key->getPosition();
        int frames = 0;
        // An x of 9000 or more marks a parked key, far from any place on the board. The limit of
        // 200 frames ends the loop if the key is never parked.
        while (key->getPositionX() < 9000 && frames < 200) {
            last = key->getPosition();
            eng::director().stepFrame();
            ++frames;
        }
        // The move is even, so after 29 of 30 frames a key going from 0 to 300 is at 290, and 290
        // * 30 / 29 gives back 300.
        const eng::Vec2 end = start + (last - start) * (30.0f / 29.0f);
        EXPECT_NEAR(end.x, target.x, 0.05f);
        EXPECT_NEAR(end.y, target.y, 0.05f);
        // After the wait come 0.25 s before the move and 0.5 s of moving, 45 frames in all. The
        // tolerance of half a frame makes the check frame-exact; with a delay of 1.0 the loop
        // counts 46 frames, as the wait was left one frame early.
        EXPECT_NEAR((wait > 0 ? wait - 1.0 / 60 : 0) + frames / 60.0, wait + 0.75, 0.5 / 60);
        EXPECT_GE(key->getPositionY(), 9000);
        EXPECT_LT(key->getPositionX(), 10000);
        EXPECT_EQ(key->getParent(), play->Stage.Board_Layer) << "the key is parked, not removed";
    }
}

TEST_F(PlaySceneTest, KeyFlightToOrFromANumberOutsideTheBoardReadsNothingOutside) {
    TestLevel l = largeLevel();
    l.locks = true;
    l.chains = {3};
    l.chainCounts = {1};
    l.keys = {10};
    writeLevels({{9, l}});
    Play_Area_Demo* play = open(9, 9);
    ASSERT_TRUE(play->Level_Usable());
    // The board has 17 blocks, so 0 and 18 are the nearest numbers outside it; 100 and -1 lie
    // further out. These calls come before the valid flight, whose key would otherwise be found by
    // the search.
    for (int to : {0, 18, 100, -1}) {
        play->Key_Move_Effets(10, to, 0.1f, 2);
        EXPECT_EQ(flyingKey(play), nullptr) << "no flight to block " << to;
    }
    // A start outside the board starts at the layer origin and still lands on the chained block.
    play->Key_Move_Effets(40, 3, 0.1f, 1);
    ASSERT_NE(flyingKey(play), nullptr);
    // The start number 40 names no machine, so the flight begins at the origin rather than reading
    // a slot for it.
    EXPECT_EQ(flyingKey(play)->getPosition(), (eng::Vec2{}));
}

// Robot i is placed by the size of machine i, whatever machine it starts at: that only works
// when every machine base picture measures the same.
TEST_F(PlaySceneTest, EveryMachineBasePictureHasOneSize) {
    const eng::Size first = eng::pictureSize("PA_MF_1_Base_1.png");
    // Without this, missing pictures of size zero would all equal each other and the comparison
    // would pass.
    ASSERT_GT(first.width, 0);
    // Four sides, six colours and two picture kinds make 48 files to compare with the first.
    for (int side = 1; side <= 4; ++side)
        for (int colour = 1; colour <= 6; ++colour)
            for (const std::string& name : {eng::format("PA_MF_%d_Base_%d.png", colour, side),
                                            eng::format("PA_MH_R_%d_Base_%d.png", colour, side)}) {
                // Starts as false for each name, so a success reported for one picture cannot
                // carry over to the next.
                bool ok = false;
                EXPECT_EQ(eng::pictureSize(name, &ok), first) << name;
                EXPECT_TRUE(ok) << name;
            }
}
