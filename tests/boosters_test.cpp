// Boosters, their tutorials and the level-1 hand on a real headless play scene: locked buttons,
// buying and arming, the Jelly Bomb and the Box Eater with their timings, and the guided steps.
#include "app/node_tags.h"
#include "play/opacity_marks.h"
#include "tests/outcome_fixture.h"

using namespace outcome;

// Plays both boosters and the guided steps by queued touches and a stepped clock, then reads
// coins, modes, node opacities and scheduled checks from the scene. A test starts a level with a
// display level and a balance, waits until the scene takes touches, and taps a booster button,
// which takes the price and arms a mode. The next tap on a block (bomb) or a machine (Box Eater)
// uses that mode up. Touches are then off until the effect has played, so later taps need the
// clock moved on first. Tutorial levels put a focus, a ring and a dimmer around the same path.
struct BoosterTest : OutcomeTest {
    // The label a locked booster shows, if any.
    eng::Label* lockedLabel(Play_Area_Demo* p, int k) {
        // The label is known only by its text among the direct children of the board layer, so a
        // label nested deeper would not be found.
        for (eng::Node* child : p->Stage.Board_Layer->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(child); l && l->getString() == boosterLockedText(k)) return l;
        return nullptr;
    }
    // Block numbers start at 1, as in the level's key and chain lists, while the sprite array
    // starts at 0.
    void tapBlock(Play_Area_Demo* p, int n) { tapNode(p->Board.Box_Sprite[n - 1]); }
    // A swipe of block n along its axis (+40 units).
    void swipeBlock(Play_Area_Demo* p, int n) {
        const eng::Vec2 from = p->Board.Box_Sprite[n - 1]->getWorldPosition();
        const eng::Vec2 by = p->Level.Box_Up_Down[n - 1] == 1 ? eng::Vec2{0, 40} : eng::Vec2{40, 0};
        // Each phase gets a frame of its own, so the scene handles the press, the drag and the
        // release as separate steps, all under touch id 1.
        engine.input().queueTouch(eng::TouchPhase::Began, 1, from);
        frames(1);
        engine.input().queueTouch(eng::TouchPhase::Moved, 1, from + by);
        frames(1);
        engine.input().queueTouch(eng::TouchPhase::Ended, 1, from + by);
        frames(1);
    }
    int machineOnSide(Play_Area_Demo* p, int side) {
        // Machines count from 1, so 0 can mean that no machine stands on this side. Callers
        // subtract 1 for Machine_Sprite but use the number as it is for Machine_Point.
        for (int m = 1; m <= p->Level.Total_Machine; ++m)
            if (p->Machine_Side(m) == side) return m;
        return 0;
    }
};

TEST_F(BoosterTest, LockedButtonsShowTheirLevelAndCostNothing) {
    for (int k : {0, 1}) {
        // Display level 5 comes before both tutorials, at 6 for the bomb and 10 for the Box Eater.
        // The 500 coins would pay for either, so an unchanged balance shows that the lock refused
        // the tap and not the price.
        Play_Area_Demo* p = startLevel(2, 5, 500);
        EXPECT_EQ(p->Boosters.Booster_Button[k]->getOpacity(), opacity::kLockedBooster);
        untilTouchable();
        tapNode(p->Boosters.Booster_Button[k]);
        ASSERT_NE(lockedLabel(p, k), nullptr) << k;
        EXPECT_EQ(coins(), 500);
        EXPECT_FALSE(p->Boosters.Jelly_Bomb_Mode || p->Boosters.Box_Eater_Mode);
        EXPECT_TRUE(p->Boosters.Booster_Button[k]->isRunningActions());  // the second-long guard
        advance(1.5);
        // The label shrinks to nothing but stays in the layer, so the search by text still finds
        // it.
        EXPECT_FLOAT_EQ(lockedLabel(p, k)->getScale(), 0);
    }
}

TEST_F(BoosterTest, TooFewCoinsOpensFreeCoinsEnoughArms) {
    struct Row { int k, display, balance; bool armed; };
    // The bomb costs 100 and the Box Eater 200. Each is tried one coin short and at the exact
    // price, which must leave 0. The display levels lie past the tutorials, whose gifts would
    // change the balance.
    const Row rows[] = {{0, 7, 99, false}, {0, 7, 100, true}, {1, 12, 199, false}, {1, 12, 200, true}};
    for (const Row& r : rows) {
        Play_Area_Demo* p = startLevel(2, r.display, r.balance);
        untilTouchable();
        tapNode(p->Boosters.Booster_Button[r.k]);
        EXPECT_EQ(open(kTagFreeCoins), !r.armed) << r.balance;
        EXPECT_EQ(coins(), r.armed ? 0 : r.balance) << r.balance;
        EXPECT_EQ(r.k == 0 ? p->Boosters.Jelly_Bomb_Mode : p->Boosters.Box_Eater_Mode, r.armed) << r.balance;
        // Popup 0 reports the armed state for both boosters, so it is read for the Box Eater rows
        // too.
        EXPECT_EQ(p->Boosters.Booster_Info_Popup[0]->getOpacity(), r.armed ? opacity::kArmedBooster : opacity::kIdleBooster);
        if (r.armed) {
            EXPECT_EQ(p->Hud.Coin_Label->getString(), "0");
        }
    }
}

TEST_F(BoosterTest, ArmedBombIgnoresTheButtonsAndExplodesTheTappedBlock) {
    Play_Area_Demo* p = startLevel(2, 12, 500);
    const int moves = p->Level.Total_Moves;
    untilTouchable();
    tapNode(p->Boosters.Booster_Button[0]);
    ASSERT_TRUE(p->Boosters.Jelly_Bomb_Mode);
    advance(0.5);
    tapNode(p->Boosters.Booster_Button[1]);
    tapNode(p->Boosters.Booster_Button[0]);
    // Only the first bomb is paid: 500 - 100. A second bomb would leave 300, and a Box Eater on
    // top of the first bomb 200.
    EXPECT_EQ(coins(), 400);
    EXPECT_FALSE(p->Boosters.Box_Eater_Mode);
    tapBlock(p, 1);
    EXPECT_FALSE(p->Boosters.Jelly_Bomb_Mode);
    // The armed bomb takes the tap for itself, so the block is not picked up for a slide as well.
    EXPECT_EQ(p->Rules.Selected_Box, 0);
    EXPECT_EQ(p->Boosters.Booster_Info_Popup[0]->getOpacity(), opacity::kIdleBooster);
    EXPECT_GT(p->Board.Box_Dummy[0]->getPositionX(), 8999);  // later slides pass through at once
    // The sprite outlives its dummy: the dummy has left the board right after the tap, while the
    // sprite is checked as consumed only 2.05 s later.
    advance(1.7 + 0.25 + 0.1);
    EXPECT_EQ(p->Board.Box_Sprite[0]->getOpacity(), opacity::kConsumedBlock);
    EXPECT_EQ(effectCount("Bomb_Sound.mp3"), 1);
    EXPECT_EQ(p->Level.Total_Moves, moves);  // the bomb costs no move
}

TEST_F(BoosterTest, BombTimingWithAndWithoutLocks) {
    struct Row { bool locks; double wait; };
    // A level with locks waits 0.35 s longer: 2.5 + 0.35 = 2.85.
    for (Row r : {Row{false, 2.5}, Row{true, 2.85}}) {
        Play_Area_Demo* p = startLevel(2, 12, 500);
        p->Level.Is_Lock_View = r.locks;
        // With no key on any block, the longer wait comes from the lock flag alone and the key
        // count must stay 0.
        p->Level.Box_Key_Grid.clear();
        untilTouchable();
        tapNode(p->Boosters.Booster_Button[0]);
        advance(0.5);
        tapBlock(p, 1);
        // The state is read one frame before and one frame after the expected moment. At that
        // moment two things change together: touches come back and the repeated level-end check
        // stops.
        at(r.wait - 1.0 / 60);
        EXPECT_FALSE(p->Stage.Touch_Listener->isEnabled()) << r.locks;
        EXPECT_TRUE(p->isScheduled("Check_Level_Complated")) << r.locks;
        at(r.wait + 1.0 / 60);
        EXPECT_TRUE(p->Stage.Touch_Listener->isEnabled()) << r.locks;
        EXPECT_FALSE(p->isScheduled("Check_Level_Complated")) << r.locks;
        EXPECT_EQ(p->Rules.Keys_Collected, 0);
    }
}

TEST_F(BoosterTest, BombingAKeyBlockDeliversTheKeyAndBreaksOneChain) {
    Play_Area_Demo* p = startLevel(2, 12, 500);
    ASSERT_GE(p->Level.Total_Box, 2);
    // Block 1 carries the key of block 2, which wears one chain.
    p->Level.Is_Lock_View = true;
    // The two lists run in parallel: entry i names the block with the key and the block it frees.
    // They hold block numbers from 1, as do the indexes of Chain_Count and Chain_Sprite, whereas
    // Box_Sprite[1] is block 2.
    p->Level.Box_Key_Grid = {1};
    p->Level.Box_Chain_Grid = {2};
    p->Level.Chain_Count[2] = 1;
    p->Board.Box_Sprite[1]->setOpacity(opacity::kChainedBlock);
    eng::Sprite* chain = eng::Sprite::create("PA_Chain.png");
    p->Board.Box_Sprite[1]->addChild(chain);
    p->Board.Chain_Sprite[2][0] = chain;
    untilTouchable();
    tapNode(p->Boosters.Booster_Button[0]);
    advance(0.5);
    tapBlock(p, 1);
    // The rules move ahead of the pictures: the key counts and the chained block is free right
    // after the tap, but the chain sprite is only checked as hidden about 2.5 s later.
    EXPECT_EQ(p->Rules.Keys_Collected, 1);
    EXPECT_EQ(p->Board.Box_Sprite[1]->getOpacity(), opacity::kFreeBlock);  // the chained block can be picked now
    advance(0.35 + 2.0 + 0.2);
    EXPECT_FALSE(chain->isVisible());
}

TEST_F(BoosterTest, LevelSixTutorialLetsOnlyTheBombButtonAnswer) {
    Play_Area_Demo* p = startLevel(2, 6, 0);
    EXPECT_EQ(coins(), 100);  // the entry gift pays the first bomb
    ASSERT_NE(p->Hints.Bomb_Tutorial_Focus, nullptr);
    ASSERT_NE(p->Hints.Bomb_Tutorial_Dimmer, nullptr);
    // The scene reaches the focus both by pointer and by tag. Both must agree now and both must
    // come up empty once it is removed.
    EXPECT_EQ(p->Stage.Board_Layer->getChildByTag(kTagBombFocus), p->Hints.Bomb_Tutorial_Focus);
    untilTouchable();
    tapBlock(p, 1);
    tapNode(p->Hud.Upper_Setting_Button);
    EXPECT_EQ(p->Rules.Selected_Box, 0);
    EXPECT_FALSE(open(kTagSettings));
    // This one tap removes the focus and ring, spends the gift of 100, arms the bomb and leaves
    // the dimmer up until a block is chosen.
    tapNode(p->Boosters.Booster_Button[0]);
    // The focus is gone and forgotten: asking whether it exists is safe.
    EXPECT_EQ(p->Hints.Bomb_Tutorial_Focus, nullptr);
    EXPECT_EQ(p->Hints.Bomb_Tutorial_Ring, nullptr);
    EXPECT_EQ(p->Stage.Board_Layer->getChildByTag(kTagBombFocus), nullptr);
    EXPECT_TRUE(p->Boosters.Jelly_Bomb_Mode);
    EXPECT_TRUE(p->Hints.Bomb_Tutorial_Dimmer->isVisible());
    EXPECT_EQ(coins(), 0);
    // With the dimmer up the settings button is ignored too.
    tapNode(p->Hud.Upper_Setting_Button);
    EXPECT_FALSE(open(kTagSettings));
    tapBlock(p, 1);
    EXPECT_EQ(p->Hints.Bomb_Tutorial_Dimmer, nullptr);
    EXPECT_EQ(p->Stage.Board_Layer->getChildByTag(kTagBombDimmer), nullptr);
    // Three seconds outlast the wait after a bomb, 2.85 s at its longest, during which touches are
    // off.
    advance(3);
    // Touches after the tutorial reach the settings button again.
    tapNode(p->Hud.Upper_Setting_Button);
    EXPECT_TRUE(open(kTagSettings));
}

TEST_F(BoosterTest, BoxEaterSweepsIntoTheBoardFromEitherSide) {
    // Display 150 is mirrored: the right-hand machines stand on the left and sweep towards +x.
    struct Row { int display; float sign; };
    for (Row r : {Row{12, -1}, Row{150, +1}}) {
        Play_Area_Demo* p = startLevel(1, r.display, 500);
        EXPECT_EQ(p->Board.Is_Flipped, r.display == 150);
        const int m = machineOnSide(p, 2);
        ASSERT_NE(m, 0);
        untilTouchable();
        tapNode(p->Boosters.Booster_Button[1]);
        ASSERT_TRUE(p->Boosters.Box_Eater_Mode);
        advance(0.2);
        tapNode(p->Board.Machine_Sprite[m - 1]);
        EXPECT_FALSE(p->Boosters.Box_Eater_Mode);
        // The cutter needs 0.25 s to grow before it sweeps, so the sweep state is read just after
        // that.
        advance(0.3);
        ASSERT_NE(p->Boosters.Raw_Cutter_Sprite, nullptr);
        // The side number stays 2 on the mirrored board although the machine stands on the left,
        // so the number alone does not give the direction of the sweep.
        EXPECT_EQ(p->Boosters.Raw_Side, 2);
        EXPECT_TRUE(p->Boosters.Raw_Sweep_Active);
        EXPECT_FALSE(p->Boosters.Raw_Square_List.empty());
        advance(1.0);
        // Multiplying by the sign makes one test serve both directions: a cutter 50 units to the
        // left on display 12 gives -50 * -1 = 50.
        const float moved = p->Boosters.Raw_Cutter_Sprite->getPositionX() - Machine_Point[m].x;
        EXPECT_GT(moved * r.sign, 0) << r.display;
    }
}

TEST_F(BoosterTest, BoxEaterRunTimings) {
    Play_Area_Demo* p = startLevel(1, 12, 500);
    const int m = machineOnSide(p, 1);
    untilTouchable();
    tapNode(p->Boosters.Booster_Button[1]);
    advance(0.2);
    tapNode(p->Board.Machine_Sprite[m - 1]);
    const int moves = p->Level.Total_Moves;
    // The cutter grows for 0.25 s; from then on touches wait 3.9 s and the level-end test 4.15 s.
    at(0.25 + 2.5 - 1.0 / 60);
    // The stages end in turn: the sweep at 0.25 + 2.5 = 2.75 s, the touch pause at 4.15 s and the
    // level-end check at 4.4 s. The player can touch the board for a quarter second while that
    // check still runs.
    EXPECT_TRUE(p->Boosters.Raw_Sweep_Active);
    at(0.25 + 2.5 + 1.0 / 60);
    EXPECT_FALSE(p->Boosters.Raw_Sweep_Active);
    at(0.25 + 3.9 - 1.0 / 60);
    EXPECT_FALSE(p->Stage.Touch_Listener->isEnabled());
    at(0.25 + 3.9 + 1.0 / 60);
    EXPECT_TRUE(p->Stage.Touch_Listener->isEnabled());
    EXPECT_TRUE(p->isScheduled("Check_Level_Complated"));
    at(0.25 + 4.15 + 1.0 / 60);
    EXPECT_FALSE(p->isScheduled("Check_Level_Complated"));
    EXPECT_EQ(p->Level.Total_Moves, moves);  // the Box Eater costs no move
}

TEST_F(BoosterTest, LevelOneHandShowsTheGuidedSteps) {
    Play_Area_Demo* p = startLevel(1, 1, 0);
    advance(1.0);
    ASSERT_NE(p->Hints.Hint_Hand, nullptr);
    EXPECT_EQ(p->Hints.Hint_State, 0);
    // The hand shows the move to make, from point 3 to point 4 within half a second. The start is
    // compared loosely, within 10 units, and the end within 1.
    EXPECT_TRUE(p->Hints.Hint_Hand->getPosition().nearlyEquals(Square_Point[3], 10));
    advance(0.5);
    EXPECT_TRUE(p->Hints.Hint_Hand->getPosition().nearlyEquals(Square_Point[4], 1));
    untilTouchable();
    swipeBlock(p, 3);
    // The swipe hides the hand at once. The same node returns later at the next step's place, with
    // that step's opacity, so the pointer stays in use.
    EXPECT_FALSE(p->Hints.Hint_Hand->isVisible());
    advance(0.9);
    EXPECT_EQ(p->Hints.Hint_State, 1);
    EXPECT_EQ(p->Hints.Hint_Hand->getOpacity(), opacity::kHandSecondStep);
    EXPECT_TRUE(p->Hints.Hint_Hand->isVisible());
    EXPECT_TRUE(p->Hints.Hint_Hand->getPosition().nearlyEquals(Square_Point[1], 10));
    untilTouchable();
    swipeBlock(p, 1);
    advance(0.95);
    EXPECT_EQ(p->Hints.Hint_State, 2);
    // State 2 is past the last guided move, so here the hand stays hidden.
    EXPECT_FALSE(p->Hints.Hint_Hand->isVisible());
}

TEST_F(BoosterTest, LevelOneSwipeBeforeTheHandExists) {
    Play_Area_Demo* p = startLevel(1, 1, 0);
    // There is no wait for touchability here, because the swipe has to land before the hand is
    // made. It must advance the step even with no hand to hide.
    ASSERT_EQ(p->Hints.Hint_Hand, nullptr);
    swipeBlock(p, 3);  // within the first second: no hand yet
    advance(1.5);
    ASSERT_NE(p->Hints.Hint_Hand, nullptr);
    // The hand appears at the step the player has reached, not at the first one.
    EXPECT_EQ(p->Hints.Hint_State, 1);
    EXPECT_EQ(p->Hints.Hint_Hand->getOpacity(), opacity::kHandSecondStep);
    EXPECT_TRUE(p->Hints.Hint_Hand->isVisible());
}

TEST_F(BoosterTest, LevelTenTutorialEndsWithTheFirstCutterAndForgetsItsNodes) {
    Play_Area_Demo* p = startLevel(1, 10, 0);
    EXPECT_EQ(coins(), 200);  // the entry gift pays the first Box Eater
    ASSERT_NE(p->Hints.Eater_Tutorial_Focus, nullptr);
    EXPECT_EQ(p->Stage.Board_Layer->getChildByTag(kTagEaterFocus), p->Hints.Eater_Tutorial_Focus);
    untilTouchable();
    // The gift of 200 would cover the bomb's 100, so it is the tutorial that refuses this tap and
    // not the balance.
    tapNode(p->Boosters.Booster_Button[0]);  // the other booster does not answer during the tutorial
    EXPECT_FALSE(p->Boosters.Jelly_Bomb_Mode);
    tapNode(p->Boosters.Booster_Button[1]);
    EXPECT_EQ(p->Hints.Eater_Tutorial_Focus, nullptr);
    EXPECT_EQ(p->Hints.Eater_Tutorial_Ring, nullptr);
    ASSERT_TRUE(p->Boosters.Box_Eater_Mode);
    ASSERT_NE(p->Hints.Eater_Tutorial_Dimmer, nullptr);
    EXPECT_TRUE(p->Hints.Eater_Tutorial_Dimmer->isVisible());
    EXPECT_TRUE(p->isScheduled("Machine_Scale_Effetcs"));  // the machines pulse in turn
    tapBlock(p, 1);  // blocks are not pickable while the cutter waits for a machine
    EXPECT_EQ(p->Rules.Selected_Box, 0);
    // A tap in the wrong place does not cancel the mode, so the paid Box Eater is still there for
    // the machine tap.
    EXPECT_TRUE(p->Boosters.Box_Eater_Mode);
    // Choosing a machine ends the tutorial in one step: the pulsing stops, and the dimmer is
    // removed and its pointer cleared.
    tapNode(p->Board.Machine_Sprite[machineOnSide(p, 1) - 1]);
    EXPECT_FALSE(p->isScheduled("Machine_Scale_Effetcs"));
    EXPECT_EQ(p->Hints.Eater_Tutorial_Dimmer, nullptr);
    EXPECT_EQ(p->Stage.Board_Layer->getChildByTag(kTagEaterDimmer), nullptr);
    // The gift of 200 went on the one Box Eater. Had the ignored bomb tap been charged, the 200
    // could not have been paid.
    EXPECT_EQ(coins(), 0);
}
