// The play rules' pure decisions, case by case: swipes, picks, sizes, stop distances, the scan,
// colour matching, cuts, robots and the level end. No engine needed: plain values only.
#include <gtest/gtest.h>

#include <vector>

#include "play/opacity_marks.h"
#include "play/rules.h"

using eng::Rect;
using eng::Size;
using eng::Vec2;
using namespace rules;

namespace {

// axis is the block's lie, move the finger's travel from the touch start, and expected the
// direction code; kNoDirection means the travel does not yet count as a swipe.
struct SwipeCase { const char* name; int axis; Vec2 move; int expected; };

// The threshold is inclusive and reads just the component along the block's axis. A move of (-40,
// 40) on a horizontal block is therefore a left swipe, while (300, 5) on a vertical one is none,
// since 5 is under 10. An axis code that is neither of the two gives no direction however long the
// move.
TEST(SwipeRule, FiresAtTenUnitsAlongTheAxisOnly) {
    const SwipeCase cases[] = {
        {"vertical 9.9 up", kVertical, {0, 9.9f}, kNoDirection},
        {"vertical exactly 10 up", kVertical, {0, 10}, kUp},
        {"vertical exactly -10", kVertical, {0, -10}, kDown},
        {"vertical -9.9", kVertical, {0, -9.9f}, kNoDirection},
        {"vertical, long sideways move", kVertical, {300, 5}, kNoDirection},
        {"horizontal exactly 10", kHorizontal, {10, 0}, kRight},
        {"horizontal exactly -10", kHorizontal, {-10, 0}, kLeft},
        {"horizontal, long vertical move", kHorizontal, {3, 400}, kNoDirection},
        {"diagonal on a horizontal block", kHorizontal, {-40, 40}, kLeft},
        {"bad axis code", 3, {100, 100}, kNoDirection},
        {"axis code 0", 0, {0, -100}, kNoDirection},
    };
    // Starting away from the origin makes the rule subtract the start: a move of (0, 10) ends at
    // (200, 310). These whole numbers are exact in a float, so the cases of exactly 10 really sit
    // on the threshold.
    const Vec2 start{200, 300};
    for (const auto& c : cases)
        EXPECT_EQ(swipeDirection(c.axis, start, start + c.move), c.expected) << c.name;
}

// The result is a block number counted from 1, with 0 for no pick, so b[2] is block 3. At (80, 80)
// the boxes of blocks 1 to 4 all contain the touch: 1 is out by its opacity, 2 by its busy flag,
// and 3 comes before 4.
TEST(PickRule, LowestFreeIdleBlockUnderTheTouchWins) {
    PickCandidate b[5];
    b[0] = {{0, 0, 100, 100}, opacity::kChainedBlock, false};    // chained
    b[1] = {{50, 50, 100, 100}, opacity::kFreeBlock, true};   // being cut
    b[2] = {{60, 60, 100, 100}, opacity::kFreeBlock, false};
    b[3] = {{60, 60, 100, 100}, opacity::kFreeBlock, false};  // overlaps block 3 exactly
    // This block is not busy and its box contains (405, 405), so the zero opacity alone must keep
    // it from being picked.
    b[4] = {{400, 400, 10, 10}, 0, false};    // consumed
    struct Case { const char* name; Vec2 at; int expected; };
    const Case cases[] = {
        {"only the chained block there", {10, 10}, 0},
        {"cut block skipped, lower of two overlapping wins", {80, 80}, 3},
        {"edge of the box counts", {160, 160}, 3},
        {"consumed block never picked", {405, 405}, 0},
        {"nothing there", {1000, 1000}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(pickBlock(b, 5, c.at), c.expected) << c.name;
}

// The argument is the number of guided steps already done. States past the third step, and
// negative ones, give 0, which is no block number.
TEST(PickRule, GuidedFirstLevelOrder) {
    const int expected[] = {3, 1, 2, 0, 0};
    for (int s = 0; s < 5; ++s) EXPECT_EQ(guidedBlock(s), expected[s]) << "hint state " << s;
    EXPECT_EQ(guidedBlock(-1), 0);
}

// The front offset is the distance from the block's centre to the centre of its front cell, 50 *
// scale for each cell beyond the first and cut to a whole number: length 3 at 0.755 gives 75.5, so
// 75. The stand-off is (length + 1) / 2 pitches. Lengths outside 1 to 3 get the values of length
// 1.
TEST(SizeRule, FrontOffsetCutAndStandOffByLength) {
    struct Case { int length; float scale; int front; float cut; float standOff; };
    const Case cases[] = {
        {1, 0.8f, 0, 0.25f, 1.0f},  {2, 0.8f, 40, 0.25f, 1.5f}, {3, 0.8f, 80, 0.35f, 2.0f},
        {2, 0.75f, 37, 0.25f, 1.5f},  // 37.5 truncates toward zero
        {3, 0.755f, 75, 0.35f, 2.0f}, {0, 0.8f, 0, 0.25f, 1.0f},  {4, 0.8f, 0, 0.25f, 1.0f},
        {-2, 0.8f, 0, 0.25f, 1.0f},
    };
    for (const auto& c : cases) {
        SizeParams p = sizeParams(c.length, c.scale);
        EXPECT_EQ(p.frontOffset, c.front) << "length " << c.length << " scale " << c.scale;
        EXPECT_FLOAT_EQ(p.cutDuration, c.cut) << "length " << c.length;
        EXPECT_FLOAT_EQ(p.standOff, c.standOff) << "length " << c.length;
    }
}

// The base pitch is scaled by the screen's size along the slide over the design size, 640 by 1136
// in portrait and swapped in landscape. A width of 720 gives 80 * 720 / 640 = 90, and a height of
// 1278 gives 80 * 1278 / 1136 = 90.
TEST(SizeRule, PitchFollowsTheScreenRatioOfItsAxis) {
    struct Case { const char* name; Size screen; int direction; float pitch; };
    const Case cases[] = {
        {"portrait up", {640, 1136}, kUp, 80},
        {"portrait left", {640, 1136}, kLeft, 80},
        {"wide portrait right", {720, 1136}, kRight, 90},
        {"tall portrait down", {640, 1278}, kDown, 90},
        {"landscape vertical uses 640", {1136, 640}, kUp, 80},
        {"landscape horizontal uses 1136", {1136, 640}, kRight, 80},
        {"no direction", {640, 1136}, 0, 0},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(slidePitch(c.direction, c.screen, 80), c.pitch) << c.name;
}

// The factor is in pitches between the two centres. A parallel hit block counts its full length, a
// crosswise one counts a single cell: moving 3 against a parallel 2 gives (3 + 2) / 2 = 2.5,
// against a crosswise 2 it gives (3 + 1) / 2 = 2.
TEST(StopDistance, HalfTheSumOfExtentsAlongTheLine) {
    struct Case { int hitLen; bool parallel; float byMoving[3]; };
    const Case cases[] = {
        {1, true, {1.0f, 1.5f, 2.0f}}, {1, false, {1.0f, 1.5f, 2.0f}},
        {2, false, {1.0f, 1.5f, 2.0f}}, {2, true, {1.5f, 2.0f, 2.5f}},
        {3, false, {1.0f, 1.5f, 2.0f}}, {3, true, {2.0f, 2.5f, 3.0f}},
    };
    for (int axisArg : {1, 2}) {
        for (const auto& c : cases) {
            // The axis codes are 1 and 2, so 3 minus one of them is the other; this turns the hit
            // block crosswise to the line of motion.
            int hitAxis = c.parallel ? axisArg : 3 - axisArg;
            for (int n = 1; n <= 3; ++n)
                EXPECT_FLOAT_EQ(boxDifference(c.hitLen, hitAxis, n, axisArg), c.byMoving[n - 1])
                    << "hit length " << c.hitLen << (c.parallel ? " parallel" : " crosswise")
                    << ", moving length " << n << ", axis " << axisArg;
        }
    }
}

// The moving length is checked even when the hit block is single, but the axis codes matter just
// for hit lengths 2 and 3. A caller has to treat 0 as no answer: used as a factor it would place
// the two centres on top of each other.
TEST(StopDistance, CodesOutOfRangeGiveZero) {
    struct Case { const char* name; int hitLen, hitAxis, movingLen, axisArg; float expected; };
    const Case cases[] = {
        {"moving length 0", 1, 1, 0, 1, 0},
        {"moving length 4", 1, 1, 4, 1, 0},
        {"hit length 0", 0, 1, 1, 1, 0},
        {"hit length 4", 4, 1, 1, 1, 0},
        {"long hit with axis code 3", 2, 3, 1, 1, 0},
        {"long hit with axis argument 0", 2, 1, 1, 0, 0},
        // A single hit block needs no axis: it counts one cell whatever its code says.
        {"single hit ignores a bad axis", 1, 7, 2, 1, 1.5f},
        {"single hit ignores a bad axis argument", 1, 1, 2, 9, 1.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(boxDifference(c.hitLen, c.hitAxis, c.movingLen, c.axisArg), c.expected) << c.name;
}

TEST(SlideTiming, DurationByWholeCellsBetweenCentres) {
    // boxDiff is the cell pitch in units here, not the factor in pitches that boxDifference
    // returns.
    struct Case { float dist; int boxDiff; float expected; };
    const Case cases[] = {
        {0, 80, 0.1f},     {80, 80, 0.1f},    {239.9f, 80, 0.1f}, {240, 80, 0.15f},
        {319.9f, 80, 0.15f}, {320, 80, 0.2f}, {1120, 80, 0.2f},   {12000, 80, 0.2f},
        {100, 0, 0.2f},    // a broken pitch does not divide by zero
        {100, -5, 0.2f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(slideDuration(c.dist, c.boxDiff), c.expected) << c.dist << " over " << c.boxDiff;
}

// The rest point is the hit block's centre moved back against the slide by factor times pitch,
// here 2.5 * 80 = 200, so the upward slide ends at y = 400. The other coordinate comes from the
// moving block, which keeps its own line even when the two centres differ by a few units.
TEST(StopPoint, LengthThreeRestsTwoAndAHalfPitchesFromAParallelDouble) {
    const float pitch = 80;
    float k = boxDifference(2, kVertical, 3, 1);
    Vec2 up = blockStopPoint({503, 100}, {500, 600}, kUp, pitch, k);
    EXPECT_FLOAT_EQ(up.y, 600 - 2.5f * pitch);
    EXPECT_FLOAT_EQ(up.x, 503) << "only the axis of motion moves";
    Vec2 down = blockStopPoint({500, 900}, {497, 100}, kDown, pitch, k);
    EXPECT_FLOAT_EQ(down.y, 100 + 2.5f * pitch);
    EXPECT_FLOAT_EQ(down.x, 500);

    // Axis argument 2 goes with horizontal motion as 1 does with vertical. The double is again
    // parallel, so the factor stays 2.5 and the rests are x = 300 going left and x = 700 going
    // right.
    k = boxDifference(2, kHorizontal, 3, 2);
    Vec2 left = blockStopPoint({700, 301}, {100, 300}, kLeft, pitch, k);
    EXPECT_FLOAT_EQ(left.x, 100 + 2.5f * pitch);
    EXPECT_FLOAT_EQ(left.y, 301);
    Vec2 right = blockStopPoint({100, 300}, {900, 300}, kRight, pitch, k);
    EXPECT_FLOAT_EQ(right.x, 900 - 2.5f * pitch);
}

// No block position goes in, so the cross coordinate can come just from the machine; a block
// slightly off the line is pulled onto it, unlike with blockStopPoint. Going down the front lies
// above the machine: 40 + 2 * 80 = 200.
TEST(StopPoint, MachineFrontLinesUpWithTheMachineOnBothAxes) {
    Vec2 p = machineFrontPoint({640, 305}, kRight, 80, 1.5f);
    EXPECT_FLOAT_EQ(p.x, 640 - 120);
    EXPECT_FLOAT_EQ(p.y, 305);
    p = machineFrontPoint({300, 40}, kDown, 80, 2.0f);
    EXPECT_FLOAT_EQ(p.x, 300);
    EXPECT_FLOAT_EQ(p.y, 200);
}

// Each axis is tested on its own and a gap of exactly 10 still counts. The point (110, 90) is a
// refund although its straight-line distance is about 14.
TEST(StopPoint, RefundWithinTenOnEachAxis) {
    struct Case { Vec2 end; bool refund; };
    const Case cases[] = {{{100, 100}, true}, {{110, 90}, true}, {{110.5f, 100}, false}, {{100, 89}, false}};
    for (const auto& c : cases) EXPECT_EQ(isRefund(c.end, {100, 100}), c.refund) << c.end.x << "," << c.end.y;
}

// A board of 100-unit cells: cell (c, r) is centred at (100c, 100r). Block and machine
// pictures fill their cells; the dummy is 30 x 30, centred on its position.
class ScanTest : public ::testing::Test {
protected:
    // Column c and row r name the cell at the low corner, and the box grows from there towards
    // higher x and y: cells(4, 1, 1, 1) spans x 350 to 450.
    static Rect cells(int c, int r, int w, int h) {
        return {100.0f * c - 50, 100.0f * r - 50, 100.0f * w, 100.0f * h};
    }
    // The slot at the current count is filled before the count goes up, so the returned number
    // starts at 1 and is the one a scan reports as its hit.
    int addBlock(Rect box, bool busy = false) {
        board.blockBox[board.blockCount] = box;
        board.blockBusy[board.blockCount] = busy;
        return ++board.blockCount;
    }
    // Machines and robots are each numbered from 1 apart from the blocks, so a hit number means
    // something only together with the scan's outcome.
    int addMachine(Rect box) { board.machineBox[board.machineCount] = box; return ++board.machineCount; }
    int addRobot(Rect box) { board.robotBox[board.robotCount] = box; return ++board.robotCount; }
    // The dummy reaches 15 units to each side of its position and moves one full cell per step. At
    // scale 1 the front offset is 0, 50 or 100 for lengths 1, 2 and 3.
    ScanProbe probe(Vec2 centre, int direction, int length) {
        ScanProbe p;
        p.start = centre;
        p.boxOffset = {-15, -15};
        p.boxSize = {30, 30};
        p.direction = direction;
        p.frontOffset = sizeParams(length, 1.0f).frontOffset;
        p.pitch = 100;
        return p;
    }
    // GoogleTest builds a new fixture for each test, so a test starts with an empty board; one
    // that loops over cases has to clear it itself.
    ScanBoard board;
};

TEST_F(ScanTest, OwnSpriteIsClearedAtTheFirstStepForEveryLength) {
    // Each block lies alone on its line with a machine right after its front end: the first
    // step from the front cell must pass its own sprite and meet that machine.
    struct Case { int length; int direction; };
    const Case cases[] = {{1, kRight}, {2, kRight}, {3, kRight}, {1, kUp}, {2, kDown}, {3, kLeft}};
    for (const auto& c : cases) {
        // Without this reset the blocks and machines of earlier cases would stay on the board and
        // shift the numbers.
        board = {};
        bool vertical = isVerticalDirection(c.direction);
        // Block centre at the origin; its cells run along the axis.
        Vec2 centre{500, 500};
        Rect own = vertical ? Rect{centre.x - 50, centre.y - 50.0f * c.length, 100, 100.0f * c.length}
                            : Rect{centre.x - 50.0f * c.length, centre.y - 50, 100.0f * c.length, 100};
        addBlock(own);
        Vec2 u = directionUnit(c.direction);
        // For length 3 the front cell is centred 100 from the block's centre and the next one 200
        // away, so 50 * 2 + 100 = 200.
        float reach = 50.0f * (c.length - 1) + 100;  // the next cell's centre
        Vec2 m = centre + u * reach;
        addMachine({m.x - 50, m.y - 50, 100, 100});
        ScanResult r = scanSlide(board, probe(centre, c.direction, c.length));
        EXPECT_EQ(r.outcome, ScanOutcome::Machine) << "length " << c.length << " dir " << c.direction;
        // The moving block is on the board and not busy, so meeting it would end the scan as a
        // block hit. For length 3 its sprite ends 150 from the centre, while the dummy's first
        // step covers 185 to 215.
        EXPECT_EQ(r.steps, 1) << "length " << c.length << " dir " << c.direction;
    }
}

// The scan starts at x = 100 and advances 100 a step, so the block at 400 is met at step 3 and the
// machine at 700 at step 6. Block 1 is the mover, which makes the obstacle number 2.
TEST_F(ScanTest, FirstThingMetDecides) {
    struct Case {
        const char* name;
        bool robotsInScan;
        bool busyBlock;
        bool robotInPath;
        ScanOutcome outcome;
        int hit;
        int steps;
    };
    const Case cases[] = {
        {"block three cells on", true, false, false, ScanOutcome::Block, 2, 3},
        {"block being cut is passed", true, true, false, ScanOutcome::Machine, 1, 6},
        {"robot before the machine it guards", true, true, true, ScanOutcome::Robot, 1, 6},
        {"robots out of the scan", false, true, true, ScanOutcome::Machine, 1, 6},
        {"block before a robot", true, false, true, ScanOutcome::Block, 2, 3},
    };
    for (const auto& c : cases) {
        board = {};
        // This has to follow the reset, which puts the flag back to its default.
        board.robotsInScan = c.robotsInScan;
        addBlock(cells(1, 1, 1, 1));
        addBlock(cells(4, 1, 1, 1), c.busyBlock);
        addMachine(cells(7, 1, 1, 1));
        // The robot stands inside the machine's box, so both are met at step 6 and the result
        // shows that robots are tested before machines.
        if (c.robotInPath) addRobot({690, 90, 20, 20});
        ScanResult r = scanSlide(board, probe({100, 100}, kRight, 1));
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.hit, c.hit) << c.name;
        EXPECT_EQ(r.steps, c.steps) << c.name;
        EXPECT_FLOAT_EQ(r.dummyAt.x, 100.0f + 100.0f * c.steps) << c.name;
    }
}

// At step 2 the dummy covers x 285 to 315 and y 85 to 115 and touches both machines, while step 1
// reaches neither. The order in which they were added decides.
TEST_F(ScanTest, LowerNumberWinsWhenTwoAreMetAtOnce) {
    addBlock(cells(1, 1, 1, 1));
    addMachine({280, 90, 40, 40});
    addMachine({270, 50, 60, 60});
    ScanResult r = scanSlide(board, probe({100, 100}, kRight, 1));
    EXPECT_EQ(r.outcome, ScanOutcome::Machine);
    EXPECT_EQ(r.hit, 1);
}

// The last step puts the dummy at x = 1500, with its edge at 1515. The machine in column 16 begins
// at 1550 and is missed, the one in column 15 begins at 1450 and is met.
TEST_F(ScanTest, NothingWithinFourteenSteps) {
    addBlock(cells(1, 1, 1, 1));
    addMachine(cells(16, 1, 1, 1));  // fifteen cells on: out of reach
    ScanResult r = scanSlide(board, probe({100, 100}, kRight, 1));
    EXPECT_EQ(r.outcome, ScanOutcome::Nothing);
    EXPECT_EQ(r.steps, kScanSteps);
    addMachine(cells(15, 1, 1, 1));  // fourteen cells on: the last step reaches it
    r = scanSlide(board, probe({100, 100}, kRight, 1));
    EXPECT_EQ(r.outcome, ScanOutcome::Machine);
    // Numbers follow the order of adding, not the distance: the nearer machine was added second.
    EXPECT_EQ(r.hit, 2);
    EXPECT_EQ(r.steps, kScanSteps);
}

// The front point is the centre moved along the slide by the front offset, 200 - 100 = 100 for
// length 3 going left. Code 5 is no direction, so the scan must stop before its first step.
TEST_F(ScanTest, FrontPointAndBadDirection) {
    addBlock(cells(2, 2, 3, 1));
    ScanResult r = scanSlide(board, probe({200, 200}, kLeft, 3));
    EXPECT_EQ(r.front, Vec2(100, 200));
    r = scanSlide(board, probe({200, 200}, 5, 3));
    EXPECT_EQ(r.outcome, ScanOutcome::Nothing);
    EXPECT_EQ(r.steps, 0) << "a bad direction walks nowhere";
}

// A one-colour machine matches when its tag names the colour of the block's tag band. A two-colour
// machine is matched by name instead: the block's colour letter must be one of its two letters,
// and its own tag is not used. The name "R" fails for a red block because it is too short, not
// because of its letter.
TEST(ColourMatch, OneAndTwoColourMachines) {
    struct Case { const char* name; int blockTag; int machineTag; bool isDouble; const char* machineName; bool match; };
    const Case cases[] = {
        {"colour 1 first block at machine 1000", 1001, 1000, false, "", true},
        {"colour 1 last band tag at 1000", 1200, 1000, false, "", true},
        {"colour 1 at machine 1200", 1001, 1200, false, "", false},
        {"colour 2 first block at 1200", 1201, 1200, false, "", true},
        {"colour 2 at 1000", 1201, 1000, false, "", false},
        {"colour 6 at 2000", 2050, 2000, false, "", true},
        {"tag below every band", 1000, 1000, false, "", false},
        {"tag above every band", 2201, 2000, false, "", false},
        {"untagged block", -1, 1000, false, "", false},
        {"blue at RB", 1201, 1000, true, "RB", true},
        {"blue at BR", 1201, 1200, true, "BR", true},
        {"blue at RG", 1201, 1000, true, "RG", false},
        {"two-colour machine ignores its tag", 1001, 1000, true, "BG", false},
        {"yellow at GY", 2001, 1600, true, "GY", true},
        {"NONE matches nothing", 1001, 1000, true, "NONE", false},
        {"short name matches nothing", 1001, 1000, true, "R", false},
        {"empty name matches nothing", 1001, 1000, true, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTagSame(c.blockTag, c.machineTag, c.isDouble, c.machineName), c.match) << c.name;
}

// Block tags run in bands of 200, and both ends of each band are tested: colour 3 has 1401 to
// 1600. A machine's tag is one below its band, 1400 here, so the same number can mean two colours:
// 1200 is the last block tag of colour 1 but the machine tag of colour 2.
TEST(ColourMatch, TagBandsAndLetters) {
    const char letters[] = "RBPGHY";
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(blockTagColour(1001 + 200 * (c - 1)), c);
        EXPECT_EQ(blockTagColour(1000 + 200 * c), c);
        EXPECT_EQ(machineTagFor(c), 1000 + 200 * (c - 1));
        EXPECT_EQ(colourLetter(c), letters[c - 1]);
    }
    EXPECT_EQ(machineTagFor(0), kNoTag) << "no colour, no tag: the engine's untagged value";
    EXPECT_EQ(machineTagFor(7), kNoTag);
    EXPECT_EQ(colourLetter(7), '\0');
}

// The counts are running totals over the sides, and the side is the first whose total reaches the
// machine's number. With 3, 6, 9, 12 machine 4 passes the 3, fits in the 6 and is on side 2.
// Number 13 is beyond the last total and gives 0.
TEST(MachineSide, FromCumulativeCounts) {
    const std::vector<int> split = {3, 6, 9, 12};
    struct Case { int machine; int side; };
    const Case cases[] = {{1, 1}, {3, 1}, {4, 2}, {6, 2}, {7, 3}, {10, 4}, {12, 4}, {13, 0}};
    for (const auto& c : cases) EXPECT_EQ(machineSide(c.machine, split), c.side) << "machine " << c.machine;
    EXPECT_EQ(machineSide(7, std::span(split).first(2)), 0) << "a short count list gives no side";
    EXPECT_EQ(machineSide(1, {}), 0);
    // Machine 5 equals the second total, which still belongs to side 2. The fifth entry, 3, breaks
    // the rising order and must not be read as a side.
    EXPECT_EQ(machineSide(5, std::vector<int>{2, 5, 7, 10, 3}), 2) << "only the four sides count";
}

// The front is the stand-off before the machine: x = 420, 380 or 340 for lengths 1 to 3. The
// approach takes no time if the sprite is within 10 of the front on both axes, so (410, 109) skips
// it and (409, 100) does not.
TEST(Cut, ApproachTravelAndTiming) {
    struct Case { const char* name; int length; Vec2 sprite; float approach; float cut; float travel; };
    // Machine at (500, 100), moving right with pitch 80.
    const Case cases[] = {
        {"single far away", 1, {100, 100}, 0.25f, 0.25f, 2 * 80},
        {"single already in front", 1, {420, 100}, 0, 0.25f, 2 * 80},
        {"single within ten of the front", 1, {410, 109}, 0, 0.25f, 2 * 80},
        {"single just beyond ten", 1, {409, 100}, 0.25f, 0.25f, 2 * 80},
        {"double in front", 2, {380, 100}, 0, 0.25f, 3 * 80},
        {"triple far away", 3, {0, 100}, 0.25f, 0.35f, 4 * 80},
    };
    for (const auto& c : cases) {
        CutPlan p = planCut({500, 100}, {120, 100}, c.sprite, kRight, 80, sizeParams(c.length, 1.0f));
        EXPECT_FLOAT_EQ(p.approach, c.approach) << c.name;
        EXPECT_FLOAT_EQ(p.cut, c.cut) << c.name;
        // The end point lies as far past the machine as the front lies before it, which makes the
        // travel two stand-offs, or length + 1 pitches: for a single block 420 to 580.
        EXPECT_FLOAT_EQ(p.beyond.x - p.front.x, c.travel) << c.name;
        EXPECT_FLOAT_EQ(p.front.y, 100) << c.name;
        // The level test is delayed past both the approach and the cut. For the distant triple
        // that is 0.25 + 0.35 + 0.15 = 0.75 s.
        EXPECT_FLOAT_EQ(p.levelTestDelay, c.cut + c.approach + 0.15f) << c.name;
    }
}

// The particles sit a tenth of the given size back from the machine, against the slide: 12 of 120
// sideways, 10 of 100 up or down. The angle grows by 90 for each direction in the order up, right,
// down, left.
TEST(Cut, BarAnchorAndParticlesByDirection) {
    struct Case { int direction; bool setBar; Vec2 mid; Vec2 rate; Vec2 particle; float angle; };
    const Case cases[] = {
        {kUp, false, {}, {}, {500, 190}, 0},
        {kRight, false, {}, {}, {488, 200}, 90},
        {kDown, true, {0, 1}, {0, 1}, {500, 210}, 180},
        {kLeft, true, {1, 0}, {1, 0}, {512, 200}, 270},
    };
    for (const auto& c : cases) {
        CutPlan p = planCut({500, 200}, {120, 100}, {0, 0}, c.direction, 80, sizeParams(1, 1));
        EXPECT_EQ(p.setBar, c.setBar) << "direction " << c.direction;
        // Midpoint and rate carry meaning just for down and left, where setBar is true; a caller
        // has to check the flag before using them.
        if (c.setBar) {
            EXPECT_EQ(p.barMidpoint, c.mid) << "direction " << c.direction;
            EXPECT_EQ(p.barRate, c.rate) << "direction " << c.direction;
        }
        EXPECT_FLOAT_EQ(p.particleAt.x, c.particle.x) << "direction " << c.direction;
        EXPECT_FLOAT_EQ(p.particleAt.y, c.particle.y) << "direction " << c.direction;
        EXPECT_FLOAT_EQ(p.particleAngle, c.angle) << "direction " << c.direction;
    }
}

// The block is freed when the collected count equals the needed one exactly and the block still
// has the chained opacity. Testing for "at least" would let a fourth key free a block that needs
// three.
TEST(Keys, LastKeyFreesOnlyALockedBlock) {
    EXPECT_TRUE(keyFreesBlock(3, 3, opacity::kChainedBlock));
    EXPECT_FALSE(keyFreesBlock(2, 3, opacity::kChainedBlock));
    EXPECT_FALSE(keyFreesBlock(3, 3, opacity::kFreeBlock)) << "already free";
    EXPECT_FALSE(keyFreesBlock(3, 3, 0)) << "already gone";
    EXPECT_FALSE(keyFreesBlock(4, 3, opacity::kChainedBlock)) << "a surplus key frees nothing";
}

// Near either end of its path the robot gets a new signed step, and in between it keeps the one it
// has. Side 1 steps by plus 80 from the end point, sides 2 to 4 by minus 80, and from the start
// point each sign is reversed. The tolerance of 25 is inclusive and applies per axis.
TEST(Robots, StepChosenAtTheEndsEndFirst) {
    const Vec2 end{100, 500}, start{400, 500}, between{250, 500};
    struct Case { int side; Vec2 at; int current; int expected; };
    const Case cases[] = {
        {1, end, 0, 80},   {1, start, 0, -80},  {1, between, 80, 80},
        {2, end, 0, -80},  {2, start, 0, 80},   {3, end, 5, -80},
        {3, start, 5, 80}, {4, end, 0, -80},    {4, start, 0, 80},
        {4, between, 0, 0},                          // never seen at an end: stays put
        {2, {124, 525}, 0, -80},                     // within 25 on both axes
        {2, {126, 500}, 0, 0},                       // just outside
        {0, end, 7, 7},  {5, start, 7, 7},          // no such side
    };
    for (const auto& c : cases)
        EXPECT_EQ(robotStep(c.side, c.at, end, start, c.current, 80), c.expected)
            << "side " << c.side << " at " << c.at.x << "," << c.at.y;
    // Start and end machines within tolerance of each other: the end wins.
    EXPECT_EQ(robotStep(2, {100, 500}, {100, 500}, {110, 500}, 0, 80), -80);
}

// Sides 1 and 3 move along x and are reversed on a mirrored board. Sides 2 and 4 move along y,
// down and up for a positive step, and ignore the mirroring. An unknown side leaves the point
// unchanged.
TEST(Robots, TargetAndMirroredBoards) {
    struct Case { int side; bool flipped; Vec2 expected; };
    const Vec2 p{300, 600};
    const Case cases[] = {
        {1, false, {380, 600}}, {1, true, {220, 600}}, {3, false, {380, 600}}, {3, true, {220, 600}},
        {2, false, {300, 520}}, {2, true, {300, 520}}, {4, false, {300, 680}}, {4, true, {300, 680}},
        {0, false, {300, 600}},
    };
    for (const auto& c : cases) {
        Vec2 t = robotTarget(c.side, p, 80, 1.0f, c.flipped);
        EXPECT_FLOAT_EQ(t.x, c.expected.x) << "side " << c.side << (c.flipped ? " mirrored" : "");
        EXPECT_FLOAT_EQ(t.y, c.expected.y) << "side " << c.side << (c.flipped ? " mirrored" : "");
    }
    // Vertical steps follow sx too.
    EXPECT_FLOAT_EQ(robotTarget(2, p, 80, 1.5f, false).y, 600 - 120);
}

// The result is a machine number from 1, or 0 if none is near. A gap of exactly 25 on both axes
// still counts, so (205, 75) guards the machine at (180, 100), while (260, 126) is one unit too
// far from the third.
TEST(Robots, GuardedMachineWithinTwentyFive) {
    const Vec2 machines[] = {{100, 100}, {180, 100}, {260, 100}};
    struct Case { Vec2 robot; int expected; };
    const Case cases[] = {
        {{100, 100}, 1}, {{205, 75}, 2}, {{140, 100}, 0}, {{260, 126}, 0}, {{285, 125}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(guardedMachine(c.robot, machines, 3), c.expected) << c.robot.x;
    const Vec2 close[] = {{100, 100}, {110, 100}};
    // The robot is 8 from the first machine and 2 from the second, yet the first wins: the search
    // stops at the first one in range and does not look for the nearest.
    EXPECT_EQ(guardedMachine({108, 100}, close, 2), 1) << "first machine in order";
}

// The shift goes against the slide but is not the same for each direction: 50 for up, 25 for left
// and right, and none for down.
TEST(Robots, BumpParticlesShiftWithTheSlide) {
    struct Case { int direction; Vec2 expected; };
    const Case cases[] = {{kUp, {200, 250}}, {kRight, {175, 300}}, {kDown, {200, 300}}, {kLeft, {225, 300}}};
    for (const auto& c : cases) EXPECT_EQ(bumpParticlePoint(c.direction, {200, 300}), c.expected) << c.direction;
}

// The opened flag is tested first and silences both endings. Next comes the cleared board, then
// the moves, so 5 of 5 blocks with 0 moves is Complete and not OutOfMoves. A board without blocks
// counts as cleared because 0 equals 0.
TEST(LevelEnd, CompleteBeatsOutOfMovesAndOpensOnce) {
    struct Case { const char* name; int consumed, total, moves; bool opened; LevelEnd expected; };
    const Case cases[] = {
        {"last block cut with no moves left", 5, 5, 0, false, LevelEnd::Complete},
        {"cleared with moves left", 5, 5, 3, false, LevelEnd::Complete},
        {"no blocks at all", 0, 0, 2, false, LevelEnd::Complete},
        {"blocks left, no moves", 4, 5, 0, false, LevelEnd::OutOfMoves},
        {"blocks left, moves left", 4, 5, 1, false, LevelEnd::Continue},
        {"already completed: cleared again", 5, 5, 0, true, LevelEnd::Continue},
        {"already completed: out of moves", 4, 5, 0, true, LevelEnd::Continue},
    };
    for (const auto& c : cases) EXPECT_EQ(levelEnd(c.consumed, c.total, c.moves, c.opened), c.expected) << c.name;
}

// The offset is half the cutter's scaled size: 60 * 0.5 / 2 = 15 in y for sides 1 and 3, and 100 *
// 0.5 / 2 = 25 in x for sides 2 and 4. Mirroring swaps the signs of sides 2 and 4 only.
TEST(Sweep, ParticlesAtTheCuttersLeadingEdge) {
    struct Case { int side; bool flipped; bool ok; Vec2 expected; };
    const Vec2 p{300, 400};
    const Size cutter{100, 60};
    const Case cases[] = {
        {1, false, true, {300, 385}}, {1, true, true, {300, 385}},
        {2, false, true, {275, 400}}, {2, true, true, {325, 400}},
        {3, false, true, {300, 415}}, {3, true, true, {300, 415}},
        {4, false, true, {325, 400}}, {4, true, true, {275, 400}},
        {5, false, false, {}},        {0, true, false, {}},
    };
    for (const auto& c : cases) {
        Vec2 out{-1, -1};
        EXPECT_EQ(sweepParticlePoint(c.side, p, cutter, 0.5f, c.flipped, &out), c.ok) << c.side;
        // For an unknown side the function returns false, and callers must not rely on the point
        // in that case.
        if (c.ok) {
            EXPECT_EQ(out, c.expected) << "side " << c.side << (c.flipped ? " mirrored" : "");
        }
    }
}

// Both coordinates stay from 9000 up to but not including 10000 whatever the random inputs, far
// beyond the screen sizes used in these tests.
TEST(Parking, FarPointsLieOffEveryBoard) {
    // The values 999 and 1000 lie on either side of the range's width, and the largest 32-bit
    // value would turn negative if it were converted to a signed int before the reduction.
    for (uint32_t r : {0u, 999u, 1000u, 123456789u, 0xffffffffu}) {
        Vec2 p = farPoint(r, r ^ 0x5a5a5a5au);
        EXPECT_GE(p.x, 9000);
        EXPECT_LT(p.x, 10000);
        EXPECT_GE(p.y, 9000);
        EXPECT_LT(p.y, 10000);
    }
}

}  // namespace
