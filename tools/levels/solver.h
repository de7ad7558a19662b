// Fewest swipes that clear a level, on the cell model of board.h: iterative deepening A* with a
// transposition table. The bound counts blocks left (each needs one cutting swipe); boards where
// some lane can never empty are cut off at once.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/levels/board.h"

namespace levels {

struct SolveLimits {
    int maxMoves = 80;                 // deepest plan searched
    uint64_t maxNodes = 40'000'000;    // states expanded before giving up
    size_t maxTableEntries = 8'000'000;
};

struct Solution {
    bool solved = false;      // a plan was found
    bool optimal = false;     // and proven shortest (the search was not cut off)
    bool unsolvable = false;  // proven: no plan within maxMoves
    std::vector<Move> plan;
    int lowerBound = 0;       // no plan is shorter than this
    uint64_t nodes = 0;
    double seconds = 0;
    int moves() const { return static_cast<int>(plan.size()); }
};

// The shortest plan from `from`. `progress` (may be empty) is called now and then with the
// nodes searched so far and the current bound.
Solution solve(const Board& board, const State& from, const SolveLimits& limits = {},
               const std::function<void(uint64_t nodes, int bound)>& progress = {});

// Whether some plan of at most `moves` swipes clears the board from `from`.
// Empty optional when the search was cut off.
std::optional<bool> winnableWithin(const Board& board, const State& from, int moves,
                                   const SolveLimits& limits = {});

// What a level offers a player: the optimum, how many different first swipes still leave a win
// within the budget, and the budget's slack.
struct LevelReport {
    Solution best;
    int firstMoves = 0;         // swipes that change the board
    int winningFirstMoves = 0;  // of those, how many still win within the budget
    bool firstMovesExact = true;
    int budget = 0;
    int slack() const { return budget - best.moves(); }
};
LevelReport analyseLevel(const LevelSource& level, const SolveLimits& limits = {});

}  // namespace levels
