// The cell model of a swipe, the solver against a plain breadth-first search, and the
// generator's promises (its levels obey the rules, need what was wished, and a seed is a level).
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "tools/levels/board.h"
#include "tools/levels/generator.h"
#include "tools/levels/solver.h"

namespace {

using namespace levels;

LevelSource parse(const std::string& text) {
    ParseResult p = parseLevelSource(text, "test.txt");
    EXPECT_TRUE(p.level) << (p.errors.empty() ? "" : p.errors.front().text());
    return p.level ? *p.level : LevelSource{};
}

// 3 x 3: blocks numbered by their top-right square.
//   top slots (left to right: machines 3 2 1), rows with left slot / squares / right slot.
const char* kBoard = R"(level 3
size 3 x 3
anchor 420 668
pitch 100
scale 1
moves 9
board
      R  B  G
   G  b  .  a  R
   B  .  c  .  P
   P  e  e  d  B
      Y  BY R
block a R vertical
block b B horizontal
block c B vertical
block d R vertical
block e P
)";

struct SwipeCase {
    const char* name;
    Move move;
    bool possible;
    bool consumed;
    int machine;             // the machine reached, 0 for a block stop
    std::vector<int> after;  // positions of blocks 1..5 afterwards (255 = gone)
};

class BoardSwipe : public testing::TestWithParam<SwipeCase> {};

TEST_P(BoardSwipe, Case) {
    Board board(parse(kBoard));
    const SwipeCase& c = GetParam();
    auto r = board.apply(board.initial(), c.move);
    ASSERT_EQ(r.has_value(), c.possible);
    if (!r) return;
    EXPECT_EQ(r->consumed, c.consumed);
    EXPECT_EQ(r->machine, c.machine);
    for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(r->state.pos[i], c.after[i]) << "block " << i + 1;
}

// Initial: a (1) row 0 col 0; b (2) col 2 row 0; c (3) row 1 col 1; d (4) row 2 col 0;
// e (5) cols 1..2 row 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardSwipe,
    testing::Values(
        SwipeCase{"WallStopAtAnotherColour", {1, kUp}, true, false, 1, {0, 2, 1, 2, 1}},  // top of col 0 is G
        SwipeCase{"StoppedByABlock", {1, kDown}, true, false, 0, {1, 2, 1, 2, 1}},
        SwipeCase{"WrongAxis", {1, kLeft}, false, false, 0, {}},
        SwipeCase{"AlreadyAtTheWall", {2, kLeft}, true, false, 10, {0, 2, 1, 2, 1}},  // left of row 0 is G
        SwipeCase{"CrossesToTheFarBlock", {2, kRight}, true, false, 0, {0, 1, 1, 2, 1}},
        SwipeCase{"AlreadyAgainstABlock", {3, kDown}, true, false, 0, {0, 2, 1, 2, 1}},
        SwipeCase{"UpToACutterOfItsColour", {3, kUp}, true, true, 2, {0, 2, 255, 2, 1}},
        SwipeCase{"LongBlockCutAtTheEdge", {5, kLeft}, true, true, 12, {0, 2, 1, 2, 255}},
        SwipeCase{"LongBlockAgainstAnother", {5, kRight}, true, false, 0, {0, 2, 1, 2, 1}},
        SwipeCase{"BottomCutter", {4, kDown}, true, true, 7, {0, 2, 1, 255, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoardModel, TwoColourCutterAndItsSecondColour) {
    // Machine 8 (bottom, middle column) takes B and Y; block c is blue and vertical in that column.
    Board board(parse(kBoard));
    State s = board.initial();
    s.pos[4] = kGone;  // take e away so that c can go down
    auto r = board.apply(s, {3, kDown});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->consumed);
    EXPECT_EQ(r->machine, 8);
    EXPECT_TRUE(board.accepts(8, 2));
    EXPECT_TRUE(board.accepts(8, 6));
    EXPECT_FALSE(board.accepts(8, 1));
}

TEST(BoardModel, ChainedBlockWaitsForItsKeysButStopsOthers) {
    std::string text = kBoard;
    text.replace(text.find("block c B vertical"), 18, "block c B vertical chains 1");
    text.replace(text.find("block e P"), 9, "block e P key");
    Board board(parse(text));
    const State s = board.initial();
    EXPECT_FALSE(board.apply(s, {3, kUp})) << "chained";
    EXPECT_TRUE(board.isLocked(s, 2));
    State freed = s;
    freed.pos[4] = kGone;  // the key carrier cut
    EXPECT_FALSE(board.isLocked(freed, 2));
    EXPECT_TRUE(board.apply(freed, {3, kUp}));
    // Cutting the key carrier is what frees it.
    auto cut = board.apply(s, {5, kLeft});
    ASSERT_TRUE(cut && cut->consumed);
    EXPECT_FALSE(board.isLocked(cut->state, 2));
}

TEST(BoardModel, DeadLaneIsRecognised) {
    // Two parallel singles in one row, each wanting the other's end: they can never both leave.
    const char* text = R"(level 3
size 2 x 2
anchor 420 668
pitch 100
scale 1
moves 9
board
      R  R
   B  b  a  G
   R  .  .  R
      R  R
block a B horizontal
block b G horizontal
)";
    Board board(parse(text));
    EXPECT_TRUE(board.isDeadEnd(board.initial()));
    Solution s = solve(board, board.initial());
    EXPECT_TRUE(s.unsolvable);
    EXPECT_FALSE(s.solved);
}

// The fewest swipes by plain breadth-first search over every state.
int breadthFirst(const Board& board, int cap = 40) {
    std::unordered_map<State, int, StateHash> depth{{board.initial(), 0}};
    std::deque<State> queue{board.initial()};
    while (!queue.empty()) {
        State s = queue.front();
        queue.pop_front();
        const int d = depth[s];
        if (board.isWon(s)) return d;
        if (d >= cap) continue;
        for (int i = 1; i <= board.blockCount(); ++i)
            for (int dir : {kUp, kRight, kDown, kLeft})
                if (auto r = board.apply(s, {i, dir}); r && !depth.count(r->state)) {
                    depth[r->state] = d + 1;
                    queue.push_back(r->state);
                }
    }
    return -1;
}

// A pinwheel of long blocks in a corner: a only leaves right, past d; d only down, past c; c
// only left, past b; b only up, past a. On four rows each stays in the next one's way wherever
// it slides; on five, b can drop below c's row and the pinwheel opens.
std::string pinwheel(int rows) {
    std::string text = "level 20\nsize 4 x " + std::to_string(rows) +
                       "\nanchor 470 718\npitch 100\nscale 1\nmoves 12\nboard\n"
                       "      B  Y  Y  Y\n"
                       "   Y  a  a  d  .  R\n"
                       "   Y  b  .  d  .  Y\n"
                       "   G  b  c  c  .  Y\n";
    for (int r = 3; r < rows; ++r) text += "   Y  .  .  .  .  Y\n";
    return text + "      Y  Y  P  Y\nblock a R horizontal\nblock b B vertical\nblock c G horizontal\nblock d P vertical\n";
}

TEST(BoardModel, PinwheelOfLongBlocksHoldsForGood) {
    Board closed(parse(pinwheel(4)));
    EXPECT_FALSE(closed.isDeadEnd(closed.initial())) << "no lane is dead on its own";
    EXPECT_TRUE(closed.holdEachOther(closed.initial()));
    EXPECT_EQ(breadthFirst(closed), -1) << "some order of swipes clears the pinwheel";
    EXPECT_TRUE(solve(closed, closed.initial()).unsolvable);

    Board open(parse(pinwheel(5)));
    EXPECT_FALSE(open.holdEachOther(open.initial()));
    const Solution best = solve(open, open.initial());
    ASSERT_TRUE(best.solved && best.optimal);
    EXPECT_EQ(best.moves(), breadthFirst(open));
}

// Random boards, winnable or not, every state explored: a position held for good has no win,
// a swipe never makes a hold that the position before it lacked (the solver asks only at the
// start), and on boards this small the two checks know every position that has no win.
TEST(BoardModel, HoldsForGoodAreLostAndNoSwipeMakesOne) {
    Rng rng(77);
    int boards = 0, held = 0;
    for (int trial = 0; trial < 400; ++trial) {
        LevelSource lv;
        lv.level = 20;
        lv.columns = 4;
        lv.rows = 4 + trial % 2;
        lv.machines.assign(lv.machineCount(), {});
        for (SourceMachine& m : lv.machines) m.colour = 1 + rng.below(4);
        std::vector<int> owner(lv.columns * lv.rows, 0);
        for (int tries = 0; lv.blocks.size() < 6 && tries < 200; ++tries) {
            SourceBlock b;
            b.length = rng.chance(10) ? 1 : 2 + rng.below(2);
            b.axis = rng.chance(50) ? kVertical : kHorizontal;
            b.column = rng.below(lv.columns);
            b.row = rng.below(lv.rows);
            std::vector<int> cells;
            for (int k = 0; k < b.length; ++k) {
                const int c = b.column + (b.axis == kHorizontal) * k, r = b.row + (b.axis == kVertical) * k;
                if (c >= lv.columns || r >= lv.rows || owner[r * lv.columns + c]) cells.clear(), k = b.length;
                else cells.push_back(r * lv.columns + c);
            }
            if (static_cast<int>(cells.size()) != b.length) continue;
            for (int c : cells) owner[c] = 1;
            lv.blocks.push_back(b);
        }
        std::stable_sort(lv.blocks.begin(), lv.blocks.end(), [&](const SourceBlock& x, const SourceBlock& y) {
            return x.row * lv.columns + x.column < y.row * lv.columns + y.column;
        });
        {
            // Each block takes the colour of one end of its lane.
            Board ring(lv);
            for (size_t i = 0; i < lv.blocks.size(); ++i) {
                const bool v = lv.blocks[i].axis == kVertical;
                lv.blocks[i].colour = lv.machines[ring.laneEnd(static_cast<int>(i), rng.chance(50) ? (v ? kUp : kRight) : (v ? kDown : kLeft)) - 1].colour;
            }
        }
        Board board(lv);
        std::unordered_map<State, int, StateHash> id{{board.initial(), 0}};
        std::vector<State> states{board.initial()};
        std::vector<std::vector<int>> next(1);
        for (size_t i = 0; i < states.size() && states.size() < 60000; ++i)
            for (const Move& m : board.usefulMoves(states[i])) {
                auto [it, fresh] = id.emplace(board.apply(states[i], m)->state, static_cast<int>(states.size()));
                if (fresh) states.push_back(it->first), next.emplace_back();
                next[i].push_back(it->second);
            }
        if (states.size() >= 60000) continue;
        ++boards;
        // A win is reachable: settle backwards from the won states.
        std::vector<char> winnable(states.size());
        for (size_t i = 0; i < states.size(); ++i) winnable[i] = board.isWon(states[i]);
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = 0; i < states.size(); ++i)
                if (!winnable[i] && std::any_of(next[i].begin(), next[i].end(), [&](int j) { return winnable[j]; }))
                    winnable[i] = changed = true;
        }
        std::vector<char> holds(states.size());
        for (size_t i = 0; i < states.size(); ++i) holds[i] = board.holdEachOther(states[i]);
        for (size_t i = 0; i < states.size(); ++i) {
            held += holds[i];
            EXPECT_TRUE(!holds[i] || !winnable[i]) << "trial " << trial << ": held, yet a win remains";
            EXPECT_TRUE(winnable[i] || holds[i] || board.isDeadEnd(states[i])) << "trial " << trial << ": lost, unrecognised";
            for (int j : next[i]) EXPECT_TRUE(!holds[j] || holds[i]) << "trial " << trial << ": a swipe closed a hold";
        }
    }
    EXPECT_GT(boards, 300);
    EXPECT_GT(held, 0) << "no hold met: the checks proved nothing";
}

TEST(Solver, AgreesWithBreadthFirstSearchOnRandomBoards) {
    int compared = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        LevelWish w;
        w.level = 3;
        w.columns = 3 + seed % 2;
        w.rows = 3 + seed % 3;
        w.blocks = 5 + seed % 4;
        w.weightDouble = 40;
        w.weightTriple = 10;
        w.colours = 3 + seed % 3;
        w.chains = seed % 4 == 0 ? 1 : 0;
        w.seed = seed;
        w.candidates = 1;
        w.attempts = 3;
        w.climbSteps = 20;
        w.maxExtra = 4;
        GenerateResult g = generateLevel(w);
        if (!g.level) continue;
        Board board(*g.level);
        Solution s = solve(board, board.initial());
        ASSERT_TRUE(s.solved && s.optimal) << "seed " << seed;
        EXPECT_EQ(s.moves(), breadthFirst(board)) << "seed " << seed;
        // The plan really clears the board.
        State at = board.initial();
        for (const Move& m : s.plan) {
            auto r = board.apply(at, m);
            ASSERT_TRUE(r) << "seed " << seed;
            at = r->state;
        }
        EXPECT_TRUE(board.isWon(at)) << "seed " << seed;
        ++compared;
    }
    EXPECT_GT(compared, 40);
}

TEST(Generator, KeepsItsPromisesAndASeedIsALevel) {
    LevelWish w;
    w.level = 60;  // shown mirrored too
    w.columns = 4;
    w.rows = 5;
    w.blocks = 10;
    w.weightDouble = 40;
    w.colours = 4;
    w.chains = 2;
    w.robots = 1;
    w.minExtra = 1;
    w.maxExtra = 3;
    w.slack = 2;
    w.seed = 7;
    GenerateResult a = generateLevel(w), b = generateLevel(w);
    ASSERT_TRUE(a.level) << a.failure;
    ASSERT_TRUE(b.level);
    EXPECT_EQ(formatLevelSource(*a.level), formatLevelSource(*b.level));
    const LevelSource& lv = *a.level;
    EXPECT_TRUE(checkLevelSource(lv).empty());
    EXPECT_EQ(static_cast<int>(lv.blocks.size()), 10);
    EXPECT_EQ(lv.robots.size(), 1u);
    EXPECT_EQ(lv.blocks[lv.chainedBlock() - 1].chains, 2);
    LevelReport r = analyseLevel(lv);
    ASSERT_TRUE(r.best.optimal);
    const int extra = r.best.moves() - 10;
    EXPECT_GE(extra, 1);
    EXPECT_LE(extra, 3);
    EXPECT_EQ(lv.moves, r.best.moves() + 2);
    EXPECT_GE(r.winningFirstMoves, 1);
    w.seed = 8;
    GenerateResult c = generateLevel(w);
    ASSERT_TRUE(c.level);
    EXPECT_NE(formatLevelSource(*c.level), formatLevelSource(lv)) << "another seed, another level";
}

}  // namespace
