// The idea measures: the kind of each swipe on a board built to need one counter-intuitive swipe,
// and the idea count and natural-only play against plain breadth-first searches on random boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <unordered_map>

#include "tools/levels/generator.h"
#include "tools/levels/ideas.h"
#include "tools/levels/quality.h"

namespace {

using namespace levels;

// The key carrier `a` waits under `x`; `x` cannot reach its cutter past the chained `c`. Natural
// swipes are stuck: the only way on is `x` away from its cutter, to the far edge.
//     x left (away), a up (cut, breaks the chain), c right (cut), x right (cut)
const char* kAsideText = R"(# One aside.
level 20
size 3 x 2
anchor 420 668
pitch 100
scale 1
moves 4

board
      R  B  G
   B  .  x  c  G
   B  .  a  .  B
      R  R  G

block c G horizontal chains 1
block x G horizontal
block a B vertical key
)";

LevelSource parsed(const std::string& text, int moves) {
    ParseResult p = parseLevelSource(text, "aside.txt");
    EXPECT_TRUE(p.level) << (p.errors.empty() ? "" : p.errors.front().text());
    LevelSource lv = p.level ? *p.level : LevelSource{};
    lv.moves = moves;
    return lv;
}

int blockNumber(const LevelSource& lv, const std::string& id) {
    for (size_t i = 0; i < lv.blocks.size(); ++i)
        if (lv.blocks[i].id == id) return static_cast<int>(i) + 1;
    ADD_FAILURE() << "no block " << id;
    return 0;
}

TEST(SwipeKinds, AsideBoard) {
    const LevelSource lv = parsed(kAsideText, 4);
    ASSERT_FALSE(lv.blocks.empty());
    const Board board(lv);
    const int x = blockNumber(lv, "x"), a = blockNumber(lv, "a"), c = blockNumber(lv, "c");
    const State start = board.initial();
    const State aside = board.apply(start, {x, kLeft})->state;
    const State cutA = board.apply(aside, {a, kUp})->state;
    struct Case {
        const char* what;
        State from;
        Move move;
        SwipeKind kind;
    } cases[] = {
        {"away from its cutter, nothing to cut", start, {x, kLeft}, SwipeKind::Away},
        {"a cut", aside, {a, kUp}, SwipeKind::Natural},
        {"toward its cutter while a cut is open", aside, {x, kRight}, SwipeKind::HeldCut},
        {"toward its cutter while the freed block's cut is open", cutA, {x, kRight}, SwipeKind::HeldCut},
        {"the freed block's cut", cutA, {c, kRight}, SwipeKind::Natural},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(board.apply(k.from, k.move)) << k.what;
        EXPECT_EQ(swipeKind(board, k.from, k.move), k.kind) << k.what;
    }
    const State freed = board.apply(cutA, {c, kRight})->state;
    EXPECT_EQ(swipeKind(board, freed, {x, kRight}), SwipeKind::Natural) << "x cuts now";
}

TEST(IdeaCount, AsideBoardNeedsOneAndNaturalPlayNeverWins) {
    const LevelSource lv = parsed(kAsideText, 4);
    const Board board(lv);
    const IdeaResult r = ideaCount(board, lv.moves);
    EXPECT_TRUE(r.known);
    EXPECT_TRUE(r.winnable);
    EXPECT_EQ(r.ideas, 1);
    ASSERT_EQ(r.plan.size(), 4u);
    EXPECT_EQ(r.ideaSteps, std::vector<int>{0}) << "the first swipe is the one aside";
    EXPECT_EQ(r.plan.front(), (Move{blockNumber(lv, "x"), kLeft}));
    const NaturalResult n = naturalOnly(board);
    EXPECT_FALSE(n.wins);
    EXPECT_EQ(n.positions, 1) << "natural play cannot move at all";
    // Too small a budget: no plan at all.
    const IdeaResult tight = ideaCount(board, 3);
    EXPECT_TRUE(tight.known);
    EXPECT_FALSE(tight.winnable);
    // The look-ahead player sees the swipe after which a cut opens.
    Rng rng(7);
    EXPECT_TRUE(lookAheadGame(board, lv.moves, rng, 0));
    const LevelQuality q = measureLevel(lv);
    EXPECT_TRUE(q.hasIdea());
    EXPECT_FALSE(q.isBreather());
}

// Fewest counter-intuitive swipes over every plan of at most `budget` swipes, layer by layer.
int bruteIdeas(const Board& board, int budget) {
    std::unordered_map<State, int, StateHash> layer{{board.initial(), 0}};
    int best = -1;
    for (int depth = 0; depth <= budget && !layer.empty(); ++depth) {
        std::unordered_map<State, int, StateHash> next;
        for (const auto& [s, ci] : layer) {
            if (board.isWon(s)) {
                best = best < 0 ? ci : std::min(best, ci);
                continue;
            }
            if (depth == budget) continue;
            for (const Move& m : board.usefulMoves(s)) {
                const int c = ci + !isNatural(swipeKind(board, s, m));
                auto [it, fresh] = next.try_emplace(board.apply(s, m)->state, c);
                if (!fresh) it->second = std::min(it->second, c);
            }
        }
        layer = std::move(next);
    }
    return best;
}

// Natural swipes only, one at a time, breadth first: the fewest that win, or -1.
int bruteNatural(const Board& board) {
    std::unordered_map<State, int, StateHash> depth{{board.initial(), 0}};
    std::deque<State> queue{board.initial()};
    while (!queue.empty()) {
        const State s = queue.front();
        queue.pop_front();
        if (board.isWon(s)) return depth[s];
        for (const Move& m : board.usefulMoves(s)) {
            if (!isNatural(swipeKind(board, s, m))) continue;
            const State n = board.apply(s, m)->state;
            if (depth.try_emplace(n, depth[s] + 1).second) queue.push_back(n);
        }
    }
    return -1;
}

LevelSource randomLevel(uint64_t seed) {
    LevelWish w;
    w.level = 20;
    w.columns = 3 + seed % 2;
    w.rows = 3 + (seed / 2) % 2;
    w.blocks = 6 + seed % 3;
    w.weightDouble = 50;
    w.colours = 3;
    w.trickyPercent = 80;
    w.twoColourMachines = seed % 3 == 0 ? 2 : 0;
    w.chains = seed % 4 == 0 ? 1 : 0;
    w.seed = seed;
    w.candidates = 1;
    w.attempts = 3;
    w.climbSteps = 30;
    w.minExtra = 2;
    w.maxExtra = 4;
    w.slack = 0;
    GenerateResult g = generateLevel(w);
    return g.level ? *g.level : LevelSource{};
}

TEST(IdeaCount, AgreesWithBreadthFirstSearchOnRandomBoards) {
    int boards = 0, withIdeas = 0, naturalLosses = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        const LevelSource lv = randomLevel(seed);
        if (lv.blocks.empty()) continue;
        const Board board(lv);
        // The fewest exactly, where every shortest plan may need a swipe aside, and looser.
        for (int budget : {lv.moves - 1, lv.moves, lv.moves + 1, lv.moves + 3}) {
            const IdeaResult r = ideaCount(board, budget);
            ASSERT_TRUE(r.known) << "seed " << seed;
            const int expected = bruteIdeas(board, budget);
            EXPECT_EQ(r.winnable ? r.ideas : -1, expected) << "seed " << seed << ", budget " << budget;
            if (!r.winnable) continue;
            EXPECT_LE(static_cast<int>(r.plan.size()), budget);
            EXPECT_EQ(static_cast<int>(r.ideaSteps.size()), r.ideas) << "seed " << seed;
            // The plan is real and its counter-intuitive swipes are where it says.
            State s = board.initial();
            for (size_t step = 0; step < r.plan.size(); ++step) {
                const bool natural = isNatural(swipeKind(board, s, r.plan[step]));
                EXPECT_EQ(!natural, std::count(r.ideaSteps.begin(), r.ideaSteps.end(), int(step)) == 1)
                    << "seed " << seed << ", step " << step;
                s = board.apply(s, r.plan[step])->state;
            }
            EXPECT_TRUE(board.isWon(s));
            withIdeas += r.ideas > 0;
        }
        const NaturalResult n = naturalOnly(board);
        const int natural = bruteNatural(board);
        EXPECT_EQ(n.wins, natural >= 0) << "seed " << seed;
        if (n.wins) {
            EXPECT_EQ(n.fewest, natural) << "seed " << seed;
        }
        naturalLosses += !n.wins;
        ++boards;
    }
    std::printf("%d boards, %d budgets that need a counter-intuitive swipe, %d boards natural play never wins\n", boards,
                withIdeas, naturalLosses);
    EXPECT_GT(boards, 25);
    EXPECT_GT(withIdeas, 0) << "no board needed a counter-intuitive swipe: the comparison proved little";
    EXPECT_GT(naturalLosses, 0) << "natural play won every board: the comparison proved little";
}

}  // namespace
