// The play rules on shipped boards with the whole play scene around them (set-up, popups, touch
// dispatch): the guided first level, the level-end timing against the real popups, and the coin
// label with the real font.
#include <gtest/gtest.h>

#include "app/node_tags.h"
#include "app/store_keys.h"
#include "play/opacity_marks.h"
#include "play/rules.h"
#include "tests/outcome_fixture.h"

namespace {

using eng::Vec2;

struct RealBoard : OutcomeTest {
    Vec2 blockAt(int n) { return play()->Board.Box_Sprite[n - 1]->getWorldPosition(); }
    void swipe(int n, int direction) {
        const Vec2 at = blockAt(n);
        engine.input().queueTouch(eng::TouchPhase::Began, 1, at);
        frames(1);
        engine.input().queueTouch(eng::TouchPhase::Moved, 1, at + rules::directionUnit(direction) * 40);
        frames(1);
        swipedAt = engine.director().getTotalSeconds() - 1.0 / 60;  // the start of the move's frame
        engine.input().queueTouch(eng::TouchPhase::Ended, 1, at + rules::directionUnit(direction) * 40);
        frames(1);
    }
    void sinceSwipe(double t) {
        while (engine.director().getTotalSeconds() - swipedAt < t - 1e-6) frames(1);
    }
    double swipedAt = 0;
    bool consumed(int n) { return play()->Board.Box_Sprite[n - 1]->getOpacity() == opacity::kConsumedBlock; }
};

// Level 1: block 3 lies across, block 1 and 2 stand upright; each one's own cutter is in line.
TEST_F(RealBoard, GuidedFirstLevelLetsOnlyTheShownBlockBePicked) {
    Play_Area_Demo* p = startLevel(1, 1);
    ASSERT_EQ(p->Level.Total_Box, 3);
    ASSERT_EQ(p->Level.Box_Up_Down[2], rules::kHorizontal);
    advance(1.1);  // the hand appears
    ASSERT_NE(p->Hints.Hint_Hand, nullptr);
    const int taps = effectCount("button_common.mp3");
    engine.input().queueTouch(eng::TouchPhase::Began, 1, blockAt(1));
    frames(1);
    EXPECT_EQ(effectCount("button_common.mp3"), taps + 1) << "the tap sounds";
    EXPECT_EQ(p->Rules.Selected_Box, 0) << "but block 1 is not the shown one";
    engine.input().queueTouch(eng::TouchPhase::Ended, 1, blockAt(1));
    frames(1);
    swipe(3, rules::kLeft);
    EXPECT_FALSE(p->Hints.Hint_Hand->isVisible()) << "a swipe hides the hand";
    advance(1.5);
    EXPECT_TRUE(consumed(3));
    EXPECT_EQ(p->Hints.Hint_State, 1);
    EXPECT_TRUE(p->Hints.Hint_Hand->isVisible()) << "the hand shows the next step";
    swipe(2, rules::kUp);
    EXPECT_FALSE(consumed(2)) << "block 2 waits for its turn";
    EXPECT_EQ(p->Level.Total_Moves, 4) << "a refused pick costs nothing";
    swipe(1, rules::kDown);
    advance(1.5);
    EXPECT_TRUE(consumed(1));
    EXPECT_EQ(p->Hints.Hint_State, 2);
    swipe(2, rules::kUp);
    advance(1.5);
    EXPECT_TRUE(consumed(2));
    EXPECT_TRUE(open(kTagLevelComplete));
}

TEST_F(RealBoard, ASwipeBeforeTheHandAppearsKeepsTheGuidanceInStep) {
    Play_Area_Demo* p = startLevel(1, 1);
    ASSERT_EQ(p->Hints.Hint_Hand, nullptr) << "the hand comes a second after set-up";
    swipe(3, rules::kLeft);
    advance(2.0);
    EXPECT_TRUE(consumed(3));
    ASSERT_NE(p->Hints.Hint_Hand, nullptr);
    EXPECT_EQ(p->Hints.Hint_State, 1) << "the first step is done";
    EXPECT_TRUE(p->Hints.Hint_Hand->isVisible());
    swipe(1, rules::kDown);
    advance(1.5);
    EXPECT_TRUE(consumed(1)) << "the second step is playable";
}

TEST_F(RealBoard, LastCutWithNoMovesLeftCompletesTheLevel) {
    Play_Area_Demo* p = startLevel(1, 20);
    p->Level.Total_Moves = 3;
    swipe(3, rules::kLeft);
    advance(1.0);
    swipe(1, rules::kDown);
    advance(1.0);
    swipe(2, rules::kUp);
    EXPECT_EQ(p->Level.Total_Moves, 0);
    // Block 2 lies against its cutter: cut at once (0.25 s), level test 0.15 s later, popup 0.26 s on.
    sinceSwipe(0.4 + 0.26 - 1.0 / 60);
    EXPECT_FALSE(open(kTagLevelComplete));
    sinceSwipe(0.4 + 0.26 + 1.0 / 60);
    EXPECT_TRUE(open(kTagLevelComplete));
    EXPECT_FALSE(open(kTagOutOfMoves)) << "a cleared board is never out of moves";
    advance(2.0);
    EXPECT_FALSE(open(kTagOutOfMoves));
}

// Level 2: block 2 stands upright under its cutter with an empty cell between.
TEST_F(RealBoard, OutOfMovesOpensAQuarterSecondAfterTheLevelTest) {
    Play_Area_Demo* p = startLevel(2, 20);
    ASSERT_EQ(p->Level.Box_Up_Down[1], rules::kVertical);
    p->Level.Total_Moves = 1;
    swipe(5, rules::kDown);  // against the cutter below it: refunded
    advance(1.0);
    EXPECT_EQ(p->Level.Total_Moves, 1);
    EXPECT_FALSE(open(kTagOutOfMoves)) << "a refund never opens it";
    swipe(2, rules::kUp);
    ASSERT_EQ(p->Level.Total_Moves, 0);
    // Approach 0.25 s, cut 0.25 s, level test 0.15 s later, popup 0.26 s after the test.
    sinceSwipe(0.65 + 0.26 - 1.0 / 60);
    EXPECT_FALSE(open(kTagOutOfMoves));
    sinceSwipe(0.65 + 0.26 + 1.0 / 60);
    EXPECT_TRUE(consumed(2));
    EXPECT_TRUE(open(kTagOutOfMoves));
    EXPECT_FALSE(open(kTagLevelComplete));
}

TEST_F(RealBoard, SettingsWaitForAPendingLevelEnd) {
    Play_Area_Demo* p = startLevel(2, 20);
    p->Level.Total_Moves = 1;
    swipe(2, rules::kUp);
    // Touches return when the block reaches its cutter (0.25 s); the level test is due at 0.65 s.
    sinceSwipe(0.3);
    ASSERT_TRUE(p->Stage.Touch_Listener->isEnabled());
    ASSERT_TRUE(p->Level_End_Pending());
    tapNode(p->Hud.Upper_Setting_Button);
    EXPECT_FALSE(open(kTagSettings)) << "settings would open under the out-of-moves popup";
    advance(1.0);
    EXPECT_TRUE(open(kTagOutOfMoves));
    EXPECT_FALSE(open(kTagSettings));
}

TEST_F(RealBoard, SettingsOpenOnceNoLevelEndIsPending) {
    Play_Area_Demo* p = startLevel(2, 20);
    swipe(2, rules::kUp);
    advance(1.0);
    ASSERT_FALSE(p->Level_End_Pending());
    tapNode(p->Hud.Upper_Setting_Button);
    EXPECT_TRUE(open(kTagSettings));
}

TEST_F(RealBoard, CoinLabelRefreshAfterTheShopAndItsScale) {
    Play_Area_Demo* p = startLevel(2, 20, 40);
    eng::Label* label = p->Hud.Coin_Label;
    struct Step { int balance; const char* text; float scale; };
    // A wide balance shrinks the label; a narrow one later keeps the smaller scale.
    const Step steps[] = {{40, "40", 1.0f}, {1234567, "1234567", 0.85f}, {7, "7", 0.85f}};
    for (const auto& s : steps) {
        store().setIntegerForKey(store_key::Coin_Count, s.balance);
        label->setString("stale");
        Check_Shop_Open = true;
        frames(1);
        EXPECT_EQ(label->getString(), s.text) << "redrawn from the stored balance";
        EXPECT_FLOAT_EQ(label->getScale(), s.scale) << s.text;
        EXPECT_FALSE(Check_Shop_Open);
    }
    label->setString("stale");
    frames(1);
    EXPECT_EQ(label->getString(), "stale") << "one refresh per closing";
}

}  // namespace
