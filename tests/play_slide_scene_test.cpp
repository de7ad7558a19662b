// The play rules on a small hand-built board in a real (headless) play scene: swipes through the
// touch callbacks, stops, refunds, cuts, keys and chains, robots and the level-end test, stepped
// frame by frame (board in tests/play_board_fixture.h).
#include <gtest/gtest.h>

#include "app/store_keys.h"
#include "play/opacity_marks.h"
#include "tests/play_board_fixture.h"

namespace {

using namespace play_fixture;
using eng::Vec2;

// Compares each axis on its own within 0.01 units, which absorbs float rounding from the stepped
// actions.
void expectNear(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01) << what;
    EXPECT_NEAR(got.y, want.y, 0.01) << what;
}


// --- stops and refunds -------------------------------------------------------------------------

TEST(SlideScene, StopsRestAgainstWhatStoppedThem) {
    struct Case {
        const char* name;
        int moverLength, moverAxis;
        int otherLength, otherAxis;
        float otherC, otherR;  // lower/left end cell of the obstacle
        int direction;
        // Half of each block's extent along the slide, added up: triple against parallel double is
        // 1.5 + 1 = 2.5, double against a crosswise triple is 1 + 0.5 = 1.5.
        float restCells;       // centre distance after the slide, in pitches
        // Follows the distance between the centres before the slide, not the distance travelled:
        // two touching triples are 3 cells apart and take 0.15 s without moving, two touching
        // singles are 1 apart and take 0.1 s.
        float duration;
        // Boards start with 10 moves. A slide that covers ground leaves 9; a block that is stopped
        // where it stands gets its move back and leaves 10.
        int moves;
    };
    // The mover's lower/left end is always at cell (0, 0).
    const Case cases[] = {
        {"single against a single three cells on", 1, 2, 1, 1, 4, 0, rules::kRight, 1.0f, 0.2f, 9},
        {"single against a single next to it", 1, 2, 1, 1, 1, 0, rules::kRight, 1.0f, 0.1f, 10},
        {"triple against a parallel triple next to it", 3, 2, 3, 2, 3, 0, rules::kRight, 3.0f, 0.15f, 10},
        {"vertical triple against a parallel double", 3, 1, 2, 1, 0, 6, rules::kUp, 2.5f, 0.2f, 9},
        {"horizontal triple against a parallel double", 3, 2, 2, 2, -3, 0, rules::kLeft, 2.5f, 0.15f, 9},
        {"double against a crosswise triple", 2, 2, 3, 1, 5, -1, rules::kRight, 1.5f, 0.2f, 9},
        {"single down against a crosswise double", 1, 1, 2, 2, -1, -3, rules::kDown, 1.0f, 0.15f, 9},
    };
    // Each row gets a fresh board, so move counts, block numbers and pending callbacks do not
    // carry over.
    for (const auto& c : cases) {
        Board t;
        const int mover = t.block(1, c.moverLength, c.moverAxis, 0, 0);
        const int other = t.block(2, c.otherLength, c.otherAxis, c.otherC, c.otherR);
        // Read before the swipe; the obstacle is expected to stay put, so this is the reference
        // for the resting gap.
        const Vec2 otherCentre = t.spriteAt(other);
        t.swipe(mover, c.direction);
        EXPECT_FLOAT_EQ(t.play->Rules.Slide_Duration, c.duration) << c.name;
        EXPECT_EQ(t.play->Level.Total_Moves, c.moves) << c.name;
        EXPECT_EQ(t.play->Hud.Move_Label->getString(), std::to_string(c.moves)) << c.name;
        // until() counts from the latest swipe, so this stops one frame short of the end and the
        // next call lands exactly on it. Together they pin the end of the slide to a single frame.
        t.until(c.duration - 1.0 / 60);
        EXPECT_FALSE(t.touchOn()) << c.name << ": touches stay off while the block slides";
        EXPECT_TRUE(t.pending("Check_Level_Complated")) << c.name;
        t.until(c.duration);
        EXPECT_TRUE(t.touchOn()) << c.name << ": back when the slide ends";
        EXPECT_FALSE(t.pending("Check_Level_Complated")) << c.name << ": the level-end test ran";
        // The gap is projected on the slide direction, which drops any sideways offset. In the
        // last row the crosswise double covers columns -1 and 0, so its centre is half a cell to
        // the side and must not count.
        const Vec2 u = rules::directionUnit(c.direction);
        const Vec2 rest = t.spriteAt(mover);
        const Vec2 gap = otherCentre - rest;
        EXPECT_NEAR(gap.x * u.x + gap.y * u.y, c.restCells * kPitch, 0.01) << c.name;
        expectNear(t.dummyAt(mover), rest, std::string(c.name) + ": the dummy rests at the block's centre");
    }
}

TEST(SlideScene, WallStopLinesUpInFrontOfAMachineOfAnotherColour) {
    Board t;
    const int b = t.block(1, 2, rules::kHorizontal, 0, 0);
    t.machine(2, 6, 0.1f);  // slightly off the row: the block's dummy still meets it
    t.swipe(b, rules::kRight);
    t.until(0.3);
    // The dummy takes the machine's line; the sprite moves only along x.
    expectNear(t.dummyAt(b), Board::cell(6, 0.1f) - Vec2(1.5f * kPitch, 0), "dummy in front of the machine");
    EXPECT_NEAR(t.spriteAt(b).x, Board::cell(6, 0).x - 1.5f * kPitch, 0.01);
    EXPECT_NEAR(t.spriteAt(b).y, Board::cell(0, 0).y, 0.01) << "the sprite keeps its row";
    EXPECT_EQ(t.play->Level.Total_Moves, 9);
}

// Covers both ends of the counter: spending at zero must not go negative, while a refund still
// adds one.
TEST(SlideScene, AtZeroMovesASwipeStillSlidesAndARefundGivesOne) {
    Board t;
    t.play->Level.Total_Moves = 0;
    const int a = t.block(1, 1, rules::kHorizontal, 0, 0);
    // Touches `a` on the right, so the later swipe of `a` is stopped without any movement.
    t.block(1, 1, rules::kHorizontal, 1, 0);
    const int far = t.block(1, 1, rules::kVertical, 0, 2);
    t.block(1, 1, rules::kVertical, 0, 6);
    t.swipe(far, rules::kUp);
    // The count holds at 0 instead of dropping to -1, and the swipe is accepted all the same.
    EXPECT_EQ(t.play->Level.Total_Moves, 0);
    t.until(0.2);
    EXPECT_NEAR(t.spriteAt(far).y, Board::cell(0, 5).y, 0.01) << "the slide ran";
    EXPECT_TRUE(t.pending("Create_Out_Of_Move_Popup"));
    // The slide at zero moves has set off the level end. Cancelling the popup and turning touches
    // back on lets the same board take a second swipe.
    t.play->unschedule("Create_Out_Of_Move_Popup");
    t.play->set_touch_on();
    t.swipe(a, rules::kRight);
    EXPECT_EQ(t.play->Level.Total_Moves, 1) << "blocked at once: the refund raises the count";
    EXPECT_EQ(t.play->Hud.Move_Label->getString(), "1");
}

// With no block or machine in its path the block has nowhere to stop. Unlike a block stopped at
// once, it does not get its move back.
TEST(SlideScene, AnOpenLineSpendsTheMoveAndLeavesTheBlockWhereItWas) {
    Board t;
    const int b = t.block(1, 2, rules::kHorizontal, 0, 0);
    const Vec2 before = t.spriteAt(b);
    t.swipe(b, rules::kRight);
    EXPECT_EQ(t.play->Level.Total_Moves, 9);
    expectNear(t.dummyAt(b), before, "the dummy is back at its start");
    EXPECT_TRUE(t.pending("Check_Level_Complated")) << "the spent move still reaches the level-end test";
    t.until(0.2);
    expectNear(t.spriteAt(b), before, "nothing moved");
    EXPECT_TRUE(t.touchOn());
    // The board stays consistent: a swipe the other way meets the machine there.
    const int m = t.machine(2, -2, 0);
    t.swipe(b, rules::kLeft);
    t.until(0.3);
    EXPECT_EQ(t.play->Level.Total_Moves, 8);
    EXPECT_NEAR(t.spriteAt(b).x, t.play->Board.Machine_Sprite[m - 1]->getPositionX() + 1.5f * kPitch, 0.01);
}

// The block does not move, yet its spent move takes the count from 1 to 0, so the level-end test
// has to run here too or the player would be left with no moves and no popup.
TEST(SlideScene, OpenLineOnTheLastMoveStillEndsTheLevel) {
    Board t;
    t.play->Level.Total_Moves = 1;
    const int b = t.block(1, 1, rules::kHorizontal, 0, 0);
    t.swipe(b, rules::kRight);
    t.until(0.15);
    EXPECT_TRUE(t.pending("Create_Out_Of_Move_Popup"));
}

// --- picking and the swipe threshold ------------------------------------------------------------

TEST(SlideScene, SwipeFiresAtTenUnitsAlongTheBlocksAxis) {
    // `move` is the drag measured from the point where the touch began, not from the previous
    // touch event.
    struct Case { const char* name; int axis; Vec2 move; bool fires; };
    const Case cases[] = {
        {"9.9 up", rules::kVertical, {0, 9.9f}, false},
        {"10 up", rules::kVertical, {0, 10}, true},
        {"-10 down", rules::kVertical, {0, -10}, true},
        {"sideways on a vertical block", rules::kVertical, {200, 0}, false},
        {"-10 left", rules::kHorizontal, {-10, 0}, true},
        {"vertical on a horizontal block", rules::kHorizontal, {0, -300}, false},
    };
    for (const auto& c : cases) {
        Board t;
        // The board holds nothing else, so a swipe that fires runs along an open line and costs a
        // move; the move count therefore shows whether it fired.
        const int b = t.block(1, 1, c.axis, 3, 3);
        const Vec2 at = t.spriteAt(b);
        t.touch(eng::TouchPhase::Began, at);
        EXPECT_EQ(t.play->Rules.Selected_Box, b) << c.name;
        t.touch(eng::TouchPhase::Moved, at + c.move);
        EXPECT_EQ(t.play->Level.Total_Moves, c.fires ? 9 : 10) << c.name;
        // Firing clears the selection at once. A drag that is too short or across the axis keeps
        // it until the finger lifts.
        EXPECT_EQ(t.play->Rules.Selected_Box, c.fires ? 0 : b) << c.name;
        t.frames(10);
        t.touch(eng::TouchPhase::Ended, at + c.move);
        EXPECT_EQ(t.play->Rules.Selected_Box, 0) << c.name;
        // One selection fires one swipe at most.
        t.touch(eng::TouchPhase::Moved, at + c.move * 3);
        EXPECT_EQ(t.play->Level.Total_Moves, c.fires ? 9 : 10) << c.name;
    }
}

TEST(SlideScene, PickSkipsChainedAndBusyBlocksAndLowerNumbersWin) {
    Board t;
    const int chained = t.block(1, 1, rules::kHorizontal, 0, 0);
    // A block's state is held in its sprite's opacity, so setting the mark is enough to make the
    // pick treat it as chained.
    t.play->Board.Box_Sprite[chained - 1]->setOpacity(opacity::kChainedBlock);
    const int low = t.block(2, 1, rules::kHorizontal, 3, 0);
    const int high = t.block(3, 1, rules::kHorizontal, 3, 0);  // the same place as `low`
    t.touch(eng::TouchPhase::Began, t.spriteAt(chained));
    EXPECT_EQ(t.play->Rules.Selected_Box, 0) << "a chained block cannot be picked";
    t.touch(eng::TouchPhase::Began, t.spriteAt(high));
    EXPECT_EQ(t.play->Rules.Selected_Box, low) << "the lower number wins an overlap";
    // A plain delay changes nothing on screen, so only the fact that an action is running can make
    // the pick pass over `low`.
    t.play->Board.Box_Sprite[low - 1]->runAction(eng::delay(1));
    t.touch(eng::TouchPhase::Began, t.spriteAt(high));
    EXPECT_EQ(t.play->Rules.Selected_Box, high) << "a block running an action is skipped";
    // Picking also raises the block's draw order, here seen on the one that was finally chosen.
    EXPECT_EQ(t.play->Board.Box_Sprite[high - 1]->getLocalZOrder(), 2);
}

// A touch that lands on empty board has to clear the earlier selection, or the following drag
// would move a block the finger is not on.
TEST(SlideScene, ATouchOnNothingDropsAStaleSelection) {
    Board t;
    const int b = t.block(1, 1, rules::kHorizontal, 0, 0);
    // Gives the first block something to slide against, so a stale selection would show up as real
    // movement and not just as a spent move.
    t.block(1, 1, rules::kHorizontal, 4, 0);
    t.touch(eng::TouchPhase::Began, t.spriteAt(b));
    ASSERT_EQ(t.play->Rules.Selected_Box, b);
    // The touch-up is lost; the next touch lands on empty board and drags 40 units.
    t.touch(eng::TouchPhase::Began, Board::cell(2, 5));
    // Four times the ten-unit threshold and along the old block's axis, so only the cleared
    // selection keeps it still.
    t.touch(eng::TouchPhase::Moved, Board::cell(2, 5) + Vec2(40, 0));
    EXPECT_EQ(t.play->Level.Total_Moves, 10) << "the old block must not slide";
    expectNear(t.spriteAt(b), Board::cell(0, 0), "the old block stayed");
}

// Being chained takes a block out of the pick but not out of the collision scan: with the obstacle
// at cell 5 the mover rests at cell 4.
TEST(SlideScene, AChainedBlockStopsOthers) {
    Board t;
    const int chained = t.block(1, 1, rules::kHorizontal, 5, 0);
    t.play->Board.Box_Sprite[chained - 1]->setOpacity(opacity::kChainedBlock);
    const int b = t.block(1, 1, rules::kHorizontal, 0, 0);
    t.swipe(b, rules::kRight);
    t.until(0.3);
    EXPECT_NEAR(t.spriteAt(b).x, Board::cell(4, 0).x, 0.01);
}

// --- machines ------------------------------------------------------------------------------------

TEST(SlideScene, ColourMatchAtOneAndTwoColourMachines) {
    // `second` is 0 for a one-colour machine. Otherwise a match with either colour cuts, in any
    // order: block colour 2 passes at (1, 2) and at (2, 1) but not at (1, 4).
    struct Case { const char* name; int blockColour; int machineColour; int second; bool cut; };
    const Case cases[] = {
        {"colour 1 at its own machine", 1, 1, 0, true},
        {"colour 1 at a colour-2 machine", 1, 2, 0, false},
        {"blue at RB", 2, 1, 2, true},
        {"blue at BR", 2, 2, 1, true},
        {"blue at RG", 2, 1, 4, false},
    };
    for (const auto& c : cases) {
        Board t;
        t.block(c.blockColour, 1, rules::kHorizontal, 0, 0);
        t.machine(c.machineColour, 5, 0, c.second);
        t.swipe(1, rules::kRight);
        // Long enough for the approach and the cut together, so the opacity read next is the final
        // one.
        t.until(0.7);
        EXPECT_EQ(t.play->Board.Box_Sprite[0]->getOpacity(), c.cut ? opacity::kConsumedBlock : opacity::kFreeBlock) << c.name;
        EXPECT_EQ(t.play->Level.Total_Moves, 9) << c.name << ": a cut never refunds";
        if (!c.cut) {
            // A machine that does not match acts as a wall: it stands at cell 5, so the single
            // rests one cell before it.
            EXPECT_NEAR(t.spriteAt(1).x, Board::cell(4, 0).x, 0.01) << c.name;
        }
    }
}

TEST(SlideScene, CutTimingByDistanceAndLength) {
    // `approach` is the time to reach the machine and is zero when the block already lies against
    // it; `cut` is the time inside it and in this table depends on the length alone.
    struct Case { const char* name; int length; float startC; float approach; float cut; };
    // Machine at cell (6, 0); blocks run right toward it.
    const Case cases[] = {
        {"single from afar", 1, 0, 0.25f, 0.25f},
        {"single already in front", 1, 5, 0, 0.25f},
        {"triple from afar", 3, 0, 0.25f, 0.35f},
        {"triple already in front", 3, 3, 0, 0.35f},
    };
    for (const auto& c : cases) {
        Board t;
        const int b = t.block(1, c.length, rules::kHorizontal, c.startC, 0);
        const int m = t.machine(1, 6, 0);
        const Vec2 mp = t.play->Board.Machine_Sprite[m - 1]->getPosition();
        // Distance in cells from the machine to the block's centre at the start of the cut. The
        // cut carries the centre from f before the machine to f beyond it, 2f in all.
        const float f = rules::sizeParams(c.length, kScale).standOff;
        t.swipe(b, rules::kRight);
        if (c.approach > 0) {
            t.until(c.approach - 1.0 / 60);
            EXPECT_FALSE(t.touchOn()) << c.name << ": still approaching";
        }
        // One frame is added because, with no approach, until(0) would step nothing before the
        // touch state is read.
        t.until(c.approach + 1.0 / 60);
        EXPECT_TRUE(t.touchOn()) << c.name << ": touch returns when the block reaches the machine";
        // The cut runs: the block cannot be picked again meanwhile.
        t.touch(eng::TouchPhase::Began, t.spriteAt(b));
        EXPECT_EQ(t.play->Rules.Selected_Box, 0) << c.name;
        t.until(c.approach + 0.1);
        // Share of the cut finished after 0.1 s. For a single it is 0.1 / 0.25 = 0.4, so the
        // centre is at -f + 0.8f = -0.2f from the machine and 60 percent of the picture is left.
        const float done = 0.1f / c.cut;
        EXPECT_NEAR(t.spriteAt(b).x, mp.x - f * kPitch + 2 * f * kPitch * done, 0.01) << c.name << ": into the machine";
        EXPECT_NEAR(t.play->Board.Box_Sprite[b - 1]->getPercentage(), 100 * (1 - done), 0.01) << c.name;
        t.until(c.approach + c.cut - 1.0 / 60);
        EXPECT_EQ(t.play->Board.Box_Sprite[b - 1]->getOpacity(), opacity::kFreeBlock) << c.name;
        // One frame before the end the centre is 2f / (60 * cut) short of its goal. A single's cut
        // lasts 15 frames, so it stands at f * (1 - 2/15) beyond the machine.
        EXPECT_NEAR(t.spriteAt(b).x, mp.x + f * kPitch * (1 - 2.0f / (60 * c.cut)), 0.01) << c.name;
        t.until(c.approach + c.cut);
        EXPECT_EQ(t.play->Board.Box_Sprite[b - 1]->getOpacity(), opacity::kConsumedBlock) << c.name;
        // Sprite and dummy are both moved far off the board, so a finished block no longer lies in
        // any row or column that a slide can cross.
        EXPECT_GE(t.spriteAt(b).x, 9000) << c.name << ": parked";
        EXPECT_GE(t.dummyAt(b).x, 9000) << c.name;
        t.until(c.approach + c.cut + 0.15 - 1.0 / 60);
        EXPECT_TRUE(t.pending("Check_Level_Complated")) << c.name << ": the test waits 0.15 s after the cut";
        t.until(c.approach + c.cut + 0.15);
        EXPECT_FALSE(t.pending("Check_Level_Complated")) << c.name;
        // The only block is gone, so the level-end test goes straight on to the completion popup.
        EXPECT_TRUE(t.pending("Level_Complated_Popup")) << c.name << ": the board is clear";
    }
}

// A cut block still has a sprite on the board until its cut ends. The scan for another slide must
// look through it, or the second block would stop against a picture that is vanishing.
TEST(SlideScene, ACutBlockIsIgnoredByTheScanWhileItRuns) {
    Board t;
    const int first = t.block(1, 1, rules::kHorizontal, 4, 0);
    t.machine(1, 5, 0);
    // A vertical block whose line crosses the cut's path just past the machine.
    const int second = t.block(2, 1, rules::kVertical, 6, 3);
    t.machine(2, 6, -2);
    t.swipe(first, rules::kRight);  // already in front: the cut starts at once, touches return
    // Ten frames of a 15-frame cut: the sprite is two thirds of the way through and already past
    // the machine at cell 5.
    t.frames(10);
    ASSERT_TRUE(t.touchOn());
    t.swipe(second, rules::kDown);  // the cut sprite now reaches across column 6
    const eng::Rect cut = t.play->Board.Box_Sprite[first - 1]->getBoundingBox();
    // These two checks guard the set-up. If the sprite did not reach column 6, or the cut had
    // ended, the last expectation would pass without testing anything.
    ASSERT_GT(cut.maxX(), Board::cell(6, 0).x - 14) << "the cut sprite must reach across the second line";
    ASSERT_TRUE(t.play->Board.Box_Sprite[first - 1]->isRunningActions());
    // Had the cut sprite counted as an obstacle, the second block would have stopped above row 0
    // and its dummy would still be on the board.
    EXPECT_GE(t.dummyAt(second).x, 9000) << "the second block went on to its machine";
}

TEST(SlideScene, KeysBreakChainsInOrderAndTheLastFreesTheBlock) {
    Board t;
    t.play->Level.Is_Lock_View = true;
    const int chained = t.block(3, 1, rules::kHorizontal, 0, 4);
    t.play->Board.Box_Sprite[chained - 1]->setOpacity(opacity::kChainedBlock);
    int keys[3];
    // Each key block has a row of its own with a matching machine at cell 6, so the keys can be
    // delivered one at a time in any order.
    for (int i = 0; i < 3; ++i) keys[i] = t.block(1, 1, rules::kHorizontal, 0, static_cast<float>(i));
    for (int i = 0; i < 3; ++i) t.machine(1, 6, static_cast<float>(i));
    // Listed in a different order from the swipes below, which shows that chains break by the
    // number of keys delivered and not by a key's place in this list.
    t.play->Level.Box_Key_Grid = {keys[2], keys[0], keys[1]};
    t.play->Level.Box_Chain_Grid = {chained};
    // Chain_Count and Chain_Sprite are indexed by the block number itself, while Box_Sprite and
    // Key_Icon_Sprite use the number less one.
    t.play->Level.Chain_Count[chained] = 3;
    for (int j = 0; j < 3; ++j) {
        t.play->Board.Chain_Sprite[chained][j] = eng::Sprite::create();
        t.play->Board.Box_Sprite[chained - 1]->addChild(t.play->Board.Chain_Sprite[chained][j]);
        t.play->Board.Key_Icon_Sprite[keys[j] - 1] = eng::Sprite::create();
        t.play->Board.Box_Sprite[keys[j] - 1]->addChild(t.play->Board.Key_Icon_Sprite[keys[j] - 1]);
    }
    for (int i = 0; i < 3; ++i) {
        t.swipe(keys[i], rules::kRight);
        // Checked right after the swipe: the key is counted and its icon hidden before the block
        // has reached the machine.
        EXPECT_FALSE(t.play->Board.Key_Icon_Sprite[keys[i] - 1]->isVisible()) << "key " << i + 1 << " leaves its block";
        EXPECT_EQ(t.play->Rules.Keys_Collected, i + 1);
        t.until(0.25 + 0.6 + 0.15 + 1.0 / 60);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(t.play->Board.Chain_Sprite[chained][j]->isVisible(), j > i) << "after key " << i + 1 << ", chain " << j + 1;
        // The block stays locked through two keys; only the third changes its opacity and so makes
        // it selectable.
        EXPECT_EQ(t.play->Board.Box_Sprite[chained - 1]->getOpacity(), i == 2 ? opacity::kFreeBlock : opacity::kChainedBlock) << "after key " << i + 1;
        t.play->unschedule("Create_Out_Of_Move_Popup");
        t.play->set_touch_on();
    }
    t.touch(eng::TouchPhase::Began, t.spriteAt(chained));
    EXPECT_EQ(t.play->Rules.Selected_Box, chained) << "free after the third key";
}

// The Box Eater's probe, standing still over `at`, eats what the frame update finds under it.
void sweepAt(Board& t, Vec2 at, std::vector<int> list) {
    // The probe and its picture are made on the first call and reused later, so one test can sweep
    // several places.
    if (!t.play->Boosters.Raw_Cutter_Probe) {
        t.play->Boosters.Raw_Cutter_Probe = eng::Sprite::create();
        t.play->Boosters.Raw_Cutter_Probe->setContentSize({28, 44});
        t.play->Stage.Board_Layer->addChild(t.play->Boosters.Raw_Cutter_Probe, 10);
        t.play->Boosters.Raw_Cutter_Sprite = eng::Sprite::create();
        t.play->Boosters.Raw_Cutter_Sprite->setContentSize({100, 100});
        t.play->Stage.Board_Layer->addChild(t.play->Boosters.Raw_Cutter_Sprite, 6);
    }
    t.play->Boosters.Raw_Cutter_Probe->setPosition(at);
    t.play->Boosters.Raw_Side = 3;
    t.play->Boosters.Raw_Box_List = std::move(list);
    // The sweep is left active when this returns. A test that goes on to swipe has to switch it
    // off first, or later frames keep eating.
    t.play->Boosters.Raw_Sweep_Active = true;
    t.frames(1);
}

// Three chains but only two keys, so keys alone cannot free the block. The key in row 0 has no
// machine and is meant for the Box Eater; the one in row 1 can reach a machine.
struct LockedBoard {
    Board t;
    int chained = 0, keys[2] = {};
    LockedBoard() {
        t.play->Level.Is_Lock_View = true;
        chained = t.block(3, 1, rules::kHorizontal, 0, 4);
        t.play->Board.Box_Sprite[chained - 1]->setOpacity(opacity::kChainedBlock);
        keys[0] = t.block(1, 1, rules::kHorizontal, 0, 0);
        keys[1] = t.block(1, 1, rules::kHorizontal, 0, 1);
        t.machine(1, 6, 1);
        t.play->Level.Box_Key_Grid = {keys[0], keys[1]};
        t.play->Level.Box_Chain_Grid = {chained};
        t.play->Level.Chain_Count[chained] = 3;
        for (int j = 0; j < 3; ++j) {
            t.play->Board.Chain_Sprite[chained][j] = eng::Sprite::create();
            t.play->Board.Box_Sprite[chained - 1]->addChild(t.play->Board.Chain_Sprite[chained][j]);
        }
        for (int k : keys) {
            t.play->Board.Key_Icon_Sprite[k - 1] = eng::Sprite::create();
            t.play->Board.Box_Sprite[k - 1]->addChild(t.play->Board.Key_Icon_Sprite[k - 1]);
        }
    }
    // Takes a chain number from 1 to 3, where the sprites are stored from 0.
    bool chainShown(int j) { return t.play->Board.Chain_Sprite[chained][j - 1]->isVisible(); }
};

// Both ways of removing a carrier must add to one key count, so the second key breaks the second
// chain although the first key came from a different source.
TEST(SlideScene, KeysAreSharedBetweenTheBoxEaterAndTheMachines) {
    LockedBoard b;
    Board& t = b.t;
    // Saved before the sweep, which moves the eaten block's dummy off the board.
    const Vec2 keyAt = t.spriteAt(b.keys[0]);
    sweepAt(t, keyAt, {b.keys[0], b.keys[1]});
    EXPECT_EQ(t.play->Rules.Keys_Collected, 1) << "the eaten carrier delivers its key";
    // The dummy is marked in the same frame, while the sprite is still fading. That mark is there
    // from the start of the fade, before the sprite's own opacity says the block is gone.
    EXPECT_EQ(t.play->Board.Box_Dummy[b.keys[0] - 1]->getOpacity(), opacity::kEatenDummy) << "marked eaten";
    EXPECT_GE(t.dummyAt(b.keys[0]).x, 9000);
    EXPECT_EQ(t.play->Board.Box_Sprite[b.keys[1] - 1]->getOpacity(), opacity::kFreeBlock) << "the probe is not over the other one";
    t.advance(0.35);
    EXPECT_EQ(t.play->Board.Box_Sprite[b.keys[0] - 1]->getOpacity(), opacity::kConsumedBlock) << "faded out";
    EXPECT_GE(t.spriteAt(b.keys[0]).x, 9000);
    EXPECT_FALSE(b.chainShown(1));
    EXPECT_TRUE(b.chainShown(2));
    // Meeting the eaten block's parked sprite again eats nothing more.
    sweepAt(t, t.spriteAt(b.keys[0]), {b.keys[0]});
    EXPECT_EQ(t.play->Rules.Keys_Collected, 1);
    // Stops the probe so that the next key can come only from the machine.
    t.play->Boosters.Raw_Sweep_Active = false;
    // The next key arrives by machine and breaks the second chain.
    t.swipe(b.keys[1], rules::kRight);
    t.until(1.1);
    EXPECT_EQ(t.play->Rules.Keys_Collected, 2);
    EXPECT_FALSE(b.chainShown(2));
    EXPECT_TRUE(b.chainShown(3));
    EXPECT_EQ(t.play->Board.Box_Sprite[b.chained - 1]->getOpacity(), opacity::kChainedBlock) << "one chain still holds it";
}

// Eating the locked block ends the lock as a whole: its chains go without any key being counted,
// and the icons on the remaining carriers go too, as there is nothing left to unlock.
TEST(SlideScene, TheBoxEaterOverTheChainedBlockBreaksEveryChainAtOnce) {
    LockedBoard b;
    Board& t = b.t;
    sweepAt(t, t.spriteAt(b.chained), {b.chained});
    EXPECT_EQ(t.play->Rules.Keys_Collected, 0) << "no key was delivered";
    t.advance(0.35);
    for (int j = 1; j <= 3; ++j) EXPECT_FALSE(b.chainShown(j)) << "chain " << j;
    for (int k : b.keys) EXPECT_FALSE(t.play->Board.Key_Icon_Sprite[k - 1]->isVisible()) << "key icon of block " << k;
    EXPECT_EQ(t.play->Board.Box_Sprite[b.chained - 1]->getOpacity(), opacity::kConsumedBlock) << "eaten although it was chained";
}

// --- level end -------------------------------------------------------------------------------------

TEST(SlideScene, LevelCompleteBeatsOutOfMovesAndOpensOnce) {
    Board t;
    const int a = t.block(1, 1, rules::kHorizontal, 4, 0);
    const int b = t.block(2, 1, rules::kHorizontal, 4, 1);
    t.machine(1, 5, 0);
    t.machine(2, 5, 1);
    // One move for two blocks: the first cut spends it, and the second is swiped at 0 so that both
    // end conditions hold at the same time.
    t.play->Level.Total_Moves = 1;
    t.swipe(a, rules::kRight);
    // The block already touches its machine, so this is 0.25 s of cutting plus the 0.15 s wait
    // before the level-end test.
    t.until(0.4);
    EXPECT_TRUE(t.pending("Create_Out_Of_Move_Popup")) << "blocks left and no moves";
    EXPECT_FALSE(t.touchOn());
    t.play->unschedule("Create_Out_Of_Move_Popup");
    t.play->set_touch_on();
    t.swipe(b, rules::kRight);
    t.until(0.4);
    EXPECT_TRUE(t.pending("Level_Complated_Popup")) << "the last block at 0 moves completes the level";
    EXPECT_FALSE(t.pending("Create_Out_Of_Move_Popup"));
    EXPECT_TRUE(t.play->Level_End_Pending());
    // With the popup cancelled, a direct call shows that completion is remembered by the scene and
    // does not depend on the popup still being scheduled.
    t.play->unschedule("Level_Complated_Popup");
    // A later test in the same scene (after a Box Eater, say) never completes the level again.
    t.play->Check_Level_Complated();
    EXPECT_FALSE(t.pending("Level_Complated_Popup"));
    // The count is still 0 here, so a finished level must also keep the out-of-moves popup from
    // being scheduled.
    EXPECT_FALSE(t.pending("Create_Out_Of_Move_Popup"));
}

// Starts from one move so that a refund and a real slide part ways: the blocked swipe goes 1, 0, 1
// and play continues, while the slide goes 1, 0 and ends the level.
TEST(SlideScene, OutOfMovesFollowsTheLastSlideButNeverARefund) {
    Board t;
    const int a = t.block(1, 1, rules::kHorizontal, 0, 0);
    t.block(1, 1, rules::kHorizontal, 1, 0);
    const int c = t.block(1, 1, rules::kHorizontal, 0, 3);
    t.block(2, 1, rules::kHorizontal, 5, 3);
    t.play->Level.Total_Moves = 1;
    t.swipe(a, rules::kRight);  // blocked at once: refunded back to 1
    t.until(0.5);
    EXPECT_EQ(t.play->Level.Total_Moves, 1);
    EXPECT_FALSE(t.pending("Create_Out_Of_Move_Popup")) << "a refund never opens it";
    EXPECT_FALSE(t.play->Level_End_Pending());
    t.swipe(c, rules::kRight);  // five cells between the centres: 0.2 s
    EXPECT_EQ(t.play->Level.Total_Moves, 0);
    t.until(0.2 - 1.0 / 60);
    EXPECT_FALSE(t.pending("Create_Out_Of_Move_Popup")) << "not before the slide ends";
    t.until(0.2);
    EXPECT_TRUE(t.pending("Create_Out_Of_Move_Popup"));
    EXPECT_FALSE(t.touchOn());
    t.until(0.2 + 0.25);
    EXPECT_TRUE(t.touchOn()) << "touches return 0.25 s after the test";
    // 0.25 s is frame 15 after the test and 0.26 s falls within frame 16, so for one frame touches
    // are on with the popup still to come. Level_End_Pending() is what tells that the level is
    // over.
    EXPECT_TRUE(t.play->Level_End_Pending()) << "the popup follows 0.26 s after the test";
}

TEST(SlideScene, CoinLabelRefreshesOnceAfterTheShopCloses) {
    Board t;
    // Starts at "0", different from the 50 coins in the store, so the refresh is visible.
    t.play->Hud.Coin_Label = eng::Label::createWithTTF("0", "POETSENONE.ttf", 29);
    t.play->addChild(t.play->Hud.Coin_Label);
    Check_Shop_Open = true;
    t.frames(1);
    EXPECT_EQ(t.play->Hud.Coin_Label->getString(), "50");
    // The frame update clears the flag once it has refreshed the label, so the later change to 70
    // coins does not reach the label without another shop visit.
    EXPECT_FALSE(Check_Shop_Open);
    eng::store().setIntegerForKey(store_key::Coin_Count, 70);
    t.frames(1);
    EXPECT_EQ(t.play->Hud.Coin_Label->getString(), "50") << "only after a shop closes";
}

// --- robots -----------------------------------------------------------------------------------------

TEST(SlideScene, RobotsOfOneSideShareTheirStep) {
    Board t;
    // Side 3 (bottom) machines 1..4 along row -1. Robot 1 walks 1..4, robot 2 walks 2..3.
    for (int i = 0; i < 4; ++i) t.machine(1, static_cast<float>(i), -1);
    const int r1 = t.robot(3, 1, 4);
    const int r2 = t.robot(3, 2, 3);
    const float x1 = t.play->Board.Roboat_Sprite[r1 - 1]->getPositionX();
    const float x2 = t.play->Board.Roboat_Sprite[r2 - 1]->getPositionX();
    // Set after the start positions are read, since the robots begin to pace once the board is
    // ready.
    t.play->Board.Board_Ready = true;
    // Robot 2 reaches its end first; robot 1 turns with it at its next step, mid-walk.
    const float expected1[] = {x1 + kPitch, x1 + 2 * kPitch, x1 + kPitch, x1 + 2 * kPitch};
    const float expected2[] = {x2 + kPitch, x2, x2 + kPitch, x2};
    const int steps[] = {80, -80, 80, -80};
    // One frame starts the first pacing, so the step can be read before that move has finished.
    t.frames(1);
    for (int k = 0; k < 4; ++k) {
        // A move is 0.25 s and a rest 1 s: 75 frames from one pacing to the next.
        EXPECT_EQ(t.play->Rules.Roboat_Step[2], steps[k]) << "after pacing " << k + 1;
        t.frames(75);
        EXPECT_NEAR(t.play->Board.Roboat_Sprite[r1 - 1]->getPositionX(), expected1[k], 0.01) << "robot 1, move " << k + 1;
        EXPECT_NEAR(t.play->Board.Roboat_Sprite[r2 - 1]->getPositionX(), expected2[k], 0.01) << "robot 2, move " << k + 1;
        EXPECT_NEAR(t.play->Board.Roboat_Dummy[r1 - 1]->getPositionX(), expected1[k], 0.01) << "its dummy walks with it";
    }
}

// Mirroring flips left and right only, so the walks of sides 1 and 3 change sign while the
// vertical walks of sides 2 and 4 stay the same.
TEST(SlideScene, MirroredBoardsReverseTheTopAndBottomWalks) {
    struct Case { int side; bool flipped; Vec2 move; };
    const Case cases[] = {
        {3, false, {kPitch, 0}}, {3, true, {-kPitch, 0}}, {1, false, {-kPitch, 0}}, {1, true, {kPitch, 0}},
        {2, false, {0, -kPitch}}, {2, true, {0, -kPitch}}, {4, false, {0, kPitch}}, {4, true, {0, kPitch}},
    };
    for (const auto& c : cases) {
        Board t;
        t.machine(1, 0, 0);
        // The second machine is far off on both axes. A robot that headed for it would move
        // diagonally, so the expected single pitch comes from the side's direction alone.
        t.machine(1, 9, 9);
        t.robot(c.side, 1, 2);
        t.play->Board.Is_Flipped = c.flipped;
        t.play->Board.Board_Ready = true;
        const Vec2 before = t.play->Board.Roboat_Sprite[0]->getPosition();
        // Past the 0.25 s move and well before the next one at 1.25 s, so exactly one step is
        // measured.
        t.advance(0.5);
        expectNear(t.play->Board.Roboat_Sprite[0]->getPosition() - before, c.move,
                   "side " + std::to_string(c.side) + (c.flipped ? " mirrored" : ""));
    }
}

TEST(SlideScene, RobotBumps) {
    // In the last row the robot stands in the open two cells ahead. The block turns back without
    // leaving its cell, yet the move is spent; only a block already lying against the guarded
    // machine gets it back.
    struct Case {
        const char* name;
        float blockC;    // the block's cell in row 0, sliding right
        bool atMachine;  // the robot stands at the machine in row 0
        int moves;
        // One cell before the machine at 6 when the block comes from afar, and the block's own
        // cell when it does not travel.
        float turnC;     // where the sprite turns back, in cells
    };
    const Case cases[] = {
        {"against a guarded machine from afar", 0, true, 9, 5},
        {"already lying against the guarded machine", 5, true, 10, 5},
        {"robot between machines: a wobble in place", 2, false, 9, 2},
    };
    for (const auto& c : cases) {
        Board t;
        const int b = t.block(1, 1, rules::kHorizontal, c.blockC, 0);
        const int own = t.machine(1, 6, 0);  // the block's own colour: the robot still wins
        t.machine(1, 6, 2);
        const int r = t.robot(2, own, 2);
        if (!c.atMachine) {
            // Moves the robot away from the machine to cell 4, with its dummy exactly in the
            // block's row and its picture 20 units above.
            t.play->Board.Roboat_Dummy[r - 1]->setPosition(Board::cell(4, 0));
            t.play->Board.Roboat_Sprite[r - 1]->setPosition(Board::cell(4, 0) + Vec2(0, 20));
        }
        const Vec2 start = t.spriteAt(b);
        t.swipe(b, rules::kRight);
        EXPECT_EQ(t.play->Level.Total_Moves, c.moves) << c.name;
        EXPECT_FALSE(t.touchOn()) << c.name;
        // Only the sprite plays the trip out and back. The dummy is restored within the swipe, so
        // the board's logical state does not wait for the animation.
        expectNear(t.dummyAt(b), start, std::string(c.name) + ": the dummy is back at once");
        t.until(0.15);
        // Half of the 0.3 s bump: the sprite is at its farthest point and comes back in the second
        // half.
        EXPECT_NEAR(t.spriteAt(b).x, Board::cell(c.turnC, 0).x, 0.01) << c.name << ": turning point";
        t.until(0.3 - 1.0 / 60);
        EXPECT_FALSE(t.touchOn()) << c.name;
        t.until(0.3);
        expectNear(t.spriteAt(b), start, std::string(c.name) + ": back where it was");
        EXPECT_TRUE(t.touchOn()) << c.name << ": 0.3 s in all";
        EXPECT_EQ(t.play->Board.Box_Sprite[b - 1]->getOpacity(), opacity::kFreeBlock) << c.name;
        // A bump does not schedule the level-end test, even in the rows where it costs a move.
        EXPECT_FALSE(t.pending("Check_Level_Complated")) << c.name;
    }
}

TEST(SlideScene, RobotBumpEffectComesATenthLaterAndTheRobotWobbles) {
    Board t;
    VIBRATE = true;
    const int b = t.block(1, 1, rules::kHorizontal, 0, 0);
    const int m = t.machine(2, 6, 0);
    // Start and end are the same machine, so this robot has nowhere to walk and the motion seen
    // below comes from the bump.
    const int r = t.robot(2, m, m);
    t.swipe(b, rules::kRight);
    // Counted after the swipe, so a sound played by the swipe itself is not taken for the bump.
    const size_t before = eng::audio().playedEffects().size();
    t.until(0.05);
    EXPECT_EQ(eng::audio().playedEffects().size(), before);
    EXPECT_TRUE(t.play->Board.Roboat_Sprite[r - 1]->isRunningActions()) << "pacing skips a wobbling robot";
    // The effect is due at 0.1 s; reading at 0.05 and 0.15 leaves three frames on either side.
    t.until(0.15);
    ASSERT_GT(eng::audio().playedEffects().size(), before);
    EXPECT_EQ(eng::audio().playedEffects().back(), "Roboat_Sound.mp3");
    // A fatal check, because back() on an empty list below would be undefined.
    ASSERT_FALSE(eng::device().vibrations().empty());
    EXPECT_FLOAT_EQ(eng::device().vibrations().back(), 0.03f);
    t.until(0.3);
    // The wobble has to end at the board's scale with no action left running, or pacing would go
    // on skipping this robot.
    EXPECT_FLOAT_EQ(t.play->Board.Roboat_Sprite[r - 1]->getScale(), kScale);
    EXPECT_FALSE(t.play->Board.Roboat_Sprite[r - 1]->isRunningActions());
}

}  // namespace
