// The play rules on every shipped level: random swipes through the real touch path, each left to
// settle, must keep the board whole — no two blocks on one place, no block off the board unless a
// machine of its colour took it, never more blocks in play than before, every block's dummy on its
// block — and the collision dummies must clear their own block at the first step.
#include <gtest/gtest.h>

#include "app/node_tags.h"
#include "engine/random.h"
#include "play/level_data.h"
#include "play/opacity_marks.h"
#include "play/rules.h"
#include "tests/outcome_fixture.h"

namespace {

using eng::Rect;
using eng::Vec2;

// The game shows a level mirrored only on its second round: "Count_Level" runs 1..137 once and
// then 50..137 again while "Display_Level" keeps counting into the mirrored range (138..225).
std::vector<int> displaysOf(int level) {
    // 20 is the unmirrored showing; the second entry is the mirrored one, so level 50 gives 138
    // and level 137 gives 225. Levels outside 50..137 get one entry.
    if (level >= 50 && level <= 137) return {20, level + 88};
    return {20};
}

// The size rule the shipped dummy pictures keep (the game relies on it; nothing computes it at
// play time), with the dummy's extent along and across the axis of motion: from the block's
// front cell one pitch clears the block's own sprite (whose front edge lies `ownFrontEdge` past
// the front cell's centre), a dummy at a cell's centre meets nothing in the cells beyond or beside
// it (occupants reach `cellHalf` from their own centres), and it is not empty, so it meets
// whatever covers the centre of the cell it stands in.
bool dummyFitsPitch(float along, float across, float pitch, float ownFrontEdge, float cellHalf) {
    if (!(along > 0) || !(across > 0)) return false;
    float halfAlong = along * 0.5f, halfAcross = across * 0.5f;
    return halfAlong < pitch - ownFrontEdge && halfAlong < pitch - cellHalf &&
           halfAcross < pitch - cellHalf;
}

TEST(DummySize, FitsWhenItClearsItsOwnSpriteAndStaysInItsCell) {
    struct Case { const char* name; float along, across, pitch, ownFrontEdge, cellHalf; bool fits; };
    const Case cases[] = {
        {"small square dummy", 30, 30, 80, 40, 40, true},
        {"just under half a pitch", 79, 79, 80, 40, 40, true},
        {"reaches its own sprite", 80, 30, 80, 40, 40, false},
        {"reaches the line beside", 30, 80, 80, 40, 40, false},
        {"sprite larger than its cell", 30, 30, 80, 70, 40, false},
        {"empty dummy meets nothing", 0, 30, 80, 40, 40, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dummyFitsPitch(c.along, c.across, c.pitch, c.ownFrontEdge, c.cellHalf), c.fits) << c.name;
}

std::vector<int> shippedLevels() {
    std::vector<int> levels;
    // Numbers that don't load are skipped, so gaps in the level file are fine, but a level
    // numbered above 150 would not be tested until this bound is raised.
    for (int n = 1; n <= 150; ++n)
        if (loadLevelData(n).ok()) levels.push_back(n);
    return levels;
}

struct LevelsProperty : OutcomeTest {
    void SetUp() override {
        OutcomeTest::SetUp();
        levels = shippedLevels();
        // Each test loops over this list, so an empty one would pass without checking a single
        // board. A fatal failure here also keeps the test body from running.
        ASSERT_FALSE(levels.empty()) << "no level could be read from the shipped level file";
    }
    std::vector<int> levels;

    bool live(int n) { return play()->Board.Box_Sprite[n - 1]->getOpacity() != opacity::kConsumedBlock; }
    int liveCount() {
        int count = 0;
        for (int n = 1; n <= play()->Level.Total_Box; ++n) count += live(n);
        return count;
    }
    // Runs frames until the board is idle again: touches on, no block moving, no end pending.
    void settle() {
        for (int i = 0; i < 6 * 60; ++i) {
            Play_Area_Demo* p = play();
            if (!p) return;
            bool moving = false;
            for (int n = 1; n <= p->Level.Total_Box; ++n) moving = moving || p->Board.Box_Sprite[n - 1]->isRunningActions();
            if (!moving && p->Stage.Touch_Listener->isEnabled() && !p->Level_End_Pending()) return;
            frames(1);
        }
    }
    void swipe(int n, int direction) {
        const Vec2 at = play()->Board.Box_Sprite[n - 1]->getWorldPosition();
        engine.input().queueTouch(eng::TouchPhase::Began, 1, at);
        frames(1);
        engine.input().queueTouch(eng::TouchPhase::Moved, 1, at + rules::directionUnit(direction) * 40);
        frames(1);
        engine.input().queueTouch(eng::TouchPhase::Ended, 1, at + rules::directionUnit(direction) * 40);
        frames(1);
    }
    // The board's area: every square's box.
    Rect boardArea() {
        Play_Area_Demo* p = play();
        Rect area = p->Board.Square_Sprite[0]->getBoundingBox();
        for (int i = 1; i < p->Level.Total_Square; ++i) {
            Rect r = p->Board.Square_Sprite[i]->getBoundingBox();
            float x0 = std::min(area.minX(), r.minX()), y0 = std::min(area.minY(), r.minY());
            float x1 = std::max(area.maxX(), r.maxX()), y1 = std::max(area.maxY(), r.maxY());
            area = {x0, y0, x1 - x0, y1 - y0};
        }
        return area;
    }
    // A machine ahead of block n along `direction`, on its line, that accepts it.
    bool acceptingMachineAhead(int n, int direction, Vec2 from) {
        Play_Area_Demo* p = play();
        const Vec2 u = rules::directionUnit(direction);
        for (int m = 1; m <= p->Level.Total_Machine; ++m) {
            const Vec2 d = p->Board.Machine_Sprite[m - 1]->getPosition() - from;
            const float ahead = d.x * u.x + d.y * u.y;
            const float across = std::abs(d.x * u.y - d.y * u.x);
            if (ahead > 0 && across < 0.5f * p->Level.Box_Diff && p->Is_Tag_Same(n, m)) return true;
        }
        return false;
    }
    void checkBoard(const std::string& where, const Rect& area) {
        Play_Area_Demo* p = play();
        for (int a = 1; a <= p->Level.Total_Box; ++a) {
            if (!live(a)) {
                EXPECT_GE(p->Board.Box_Sprite[a - 1]->getPositionX(), 9000) << where << ": consumed block " << a << " is parked";
                continue;
            }
            const Vec2 pos = p->Board.Box_Sprite[a - 1]->getPosition();
            EXPECT_TRUE(area.containsPoint(pos)) << where << ": block " << a << " left the board at " << pos.x << "," << pos.y;
            const Vec2 dummy = p->Board.Box_Dummy[a - 1]->getPosition();
            EXPECT_TRUE(dummy.nearlyEquals(pos, 0.01f)) << where << ": block " << a << " is at " << pos.x << "," << pos.y
                                                         << " but its dummy at " << dummy.x << "," << dummy.y;
            Rect ra = p->Board.Box_Sprite[a - 1]->getBoundingBox();
            ra = {ra.minX() + 1, ra.minY() + 1, ra.size.width - 2, ra.size.height - 2};
            for (int b = a + 1; b <= p->Level.Total_Box; ++b) {
                if (!live(b)) continue;
                EXPECT_FALSE(ra.intersectsRect(p->Board.Box_Sprite[b - 1]->getBoundingBox()))
                    << where << ": blocks " << a << " and " << b << " overlap";
            }
        }
    }
};

TEST_F(LevelsProperty, DummiesClearTheirOwnBlockAtTheFirstStep) {
    for (int level : levels) {
        Play_Area_Demo* p = startLevel(level, 20);
        ASSERT_NE(p, nullptr) << "level " << level;
        // What stands in a cell reaches this far from the cell's centre along a line of travel.
        float cellHalf = 0;
        for (int m = 1; m <= p->Level.Total_Machine; ++m) {
            const eng::Size s = p->Board.Machine_Sprite[m - 1]->getBoundingBox().size;
            cellHalf = std::max(cellHalf, 0.5f * std::max(s.width, s.height));
        }
        for (int n = 1; n <= p->Level.Total_Box; ++n) {
            const int axis = p->Level.Box_Up_Down[n - 1];
            const rules::SizeParams size = rules::sizeParams(p->Level.Box_Is_Single[n - 1], p->Level.Square_Scale);
            const Rect own = p->Board.Box_Sprite[n - 1]->getBoundingBox();
            const Rect dummy = p->Board.Box_Dummy[n - 1]->getBoundingBox();
            const Vec2 start = p->Board.Box_Dummy[n - 1]->getPosition();
            const bool vertical = axis == rules::kVertical;
            const float ownAlong = vertical ? own.size.height : own.size.width;
            const float along = vertical ? dummy.size.height : dummy.size.width;
            const float across = vertical ? dummy.size.width : dummy.size.height;
            const float pitch = rules::slidePitch(vertical ? rules::kUp : rules::kRight, screenSize, p->Level.Box_Diff);
            EXPECT_TRUE(dummyFitsPitch(along, across, pitch, 0.5f * ownAlong - size.frontOffset, cellHalf))
                << "level " << level << ", block " << n << ": dummy " << along << " x " << across << ", pitch " << pitch;
            for (int d : {rules::kUp, rules::kRight, rules::kDown, rules::kLeft}) {
                if (rules::isVerticalDirection(d) != vertical) continue;
                const Vec2 u = rules::directionUnit(d);
                const Vec2 step = u * (static_cast<float>(size.frontOffset) + pitch);
                const Rect moved{dummy.minX() + step.x, dummy.minY() + step.y, dummy.size.width, dummy.size.height};
                EXPECT_FALSE(own.intersectsRect(moved)) << "level " << level << ", block " << n << ", direction " << d
                                                        << ": the dummy meets its own block one pitch out";
                EXPECT_TRUE(moved.containsPoint(start + step)) << "level " << level << ", block " << n;
            }
        }
    }
}

TEST_F(LevelsProperty, EveryRobotStartsAtItsMachineAndWalks) {
    int robots = 0;
    for (int level : levels) {
        for (int display : displaysOf(level)) {
            Play_Area_Demo* p = startLevel(level, display);
            ASSERT_NE(p, nullptr) << "level " << level;
            std::vector<Vec2> before;
            for (int i = 0; i < p->Level.Total_Roboat; ++i) {
                const Vec2 at = p->Board.Roboat_Sprite[i]->getPosition();
                const Vec2 machine = p->Board.Machine_Sprite[p->Level.Roboat_Machine_Pos_Start[i] - 1]->getPosition();
                EXPECT_TRUE(at.nearlyEquals(machine, rules::kRobotTolerance))
                    << "level " << level << ", robot " << i + 1 << " stands " << at.x - machine.x << ","
                    << at.y - machine.y << " from its start machine";
                before.push_back(at);
            }
            advance(0.3);
            for (int i = 0; i < p->Level.Total_Roboat; ++i) {
                ++robots;
                EXPECT_FALSE(p->Board.Roboat_Sprite[i]->getPosition().nearlyEquals(before[i], 1))
                    << "level " << level << (p->Board.Is_Flipped ? " mirrored" : "") << ", robot " << i + 1 << " never walks";
            }
        }
    }
    std::printf("%d robots walked\n", robots);
}

TEST_F(LevelsProperty, RandomSwipesKeepEveryBoardWhole) {
    eng::Random pick(20261223);
    int swipes = 0;
    for (int level : levels) {
        // Once as shown and, on the levels of the second round, once mirrored.
        for (int display : displaysOf(level)) {
            Play_Area_Demo* p = startLevel(level, display);
            ASSERT_NE(p, nullptr) << "level " << level;
            ASSERT_EQ(p->Board.Is_Flipped, display != 20) << "level " << level;
            p->Level.Total_Moves = 1000;  // play on without the out-of-moves popup
            settle();
            const Rect area = boardArea();
            int before = liveCount();
            for (int move = 0; move < 25 && play() == p && !open(kTagLevelComplete); ++move) {
                std::vector<int> free;
                for (int n = 1; n <= p->Level.Total_Box; ++n)
                    if (p->Board.Box_Sprite[n - 1]->getOpacity() == opacity::kFreeBlock) free.push_back(n);
                if (free.empty()) break;
                const int n = free[pick.next() % free.size()];
                const bool vertical = p->Level.Box_Up_Down[n - 1] == rules::kVertical;
                const int d = vertical ? (pick.next() % 2 ? rules::kUp : rules::kDown)
                                       : (pick.next() % 2 ? rules::kRight : rules::kLeft);
                const Vec2 from = p->Board.Box_Sprite[n - 1]->getPosition();
                const std::string where = "level " + std::to_string(level) + (p->Board.Is_Flipped ? " mirrored" : "") +
                                          ", move " + std::to_string(move + 1) + " (block " + std::to_string(n) +
                                          " dir " + std::to_string(d) + ")";
                const int movesBefore = p->Level.Total_Moves;
                swipe(n, d);
                ++swipes;
                EXPECT_TRUE(p->Level.Total_Moves == movesBefore - 1 || p->Level.Total_Moves == movesBefore) << where << ": the swipe did not fire";
                settle();
                if (play() != p) break;
                const int now = liveCount();
                EXPECT_LE(now, before) << where << ": blocks in play grew";
                if (!live(n)) {
                    EXPECT_TRUE(acceptingMachineAhead(n, d, from)) << where << ": cut without a machine of its colour";
                }
                before = now;
                checkBoard(where, area);
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
    std::printf("%zu levels, %d swipes\n", levels.size(), swipes);
}

}  // namespace
