// What a level asks a player to see. A swipe is natural when it cuts a block, or, with no cut on
// the board, moves a block toward a cutter of its colour at the end of its lane; any other swipe
// is counter-intuitive: it moves a block away from its cutter, or cuts nothing while some cut is
// there to be made (holding a cut back so that another block can pass first). A level's idea
// count is the fewest counter-intuitive swipes of any plan that wins within the budget; a player
// who only ever makes natural swipes may be unable to win at all, whatever the budget.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/levels/board.h"

namespace levels {

// Why a swipe is counter-intuitive, or that it is not.
enum class SwipeKind { Natural, Away, HeldCut };

// The kind of a swipe that changes the board (`m` must be one of usefulMoves(s)).
SwipeKind swipeKind(const Board& board, const State& s, Move m);
inline bool isNatural(SwipeKind k) { return k == SwipeKind::Natural; }

struct IdeaLimits {
    int maxIdeas = 6;                  // counted up to this many; more reads as maxIdeas + 1
    uint64_t maxNodes = 60'000'000;    // positions expanded, over every count tried
};

struct IdeaResult {
    bool known = false;   // the search finished (else ideas is only a lower bound)
    bool winnable = true; // some plan wins within the budget at all
    int ideas = 0;        // fewest counter-intuitive swipes in a plan that wins within the budget
    std::vector<Move> plan;        // such a plan
    std::vector<int> ideaSteps;    // the 0-based steps of its counter-intuitive swipes
    uint64_t nodes = 0;
};

// The fewest counter-intuitive swipes that a plan of at most `budget` swipes needs.
IdeaResult ideaCount(const Board& board, int budget, const IdeaLimits& limits = {});

// Whether natural swipes alone clear the board, with any budget; when they do, `fewest` is the
// shortest such plan.
struct NaturalResult {
    bool wins = false;
    int fewest = 0;
    int positions = 0;  // positions natural play can reach
};
NaturalResult naturalOnly(const Board& board);

class Rng;
// One game of the look-ahead player, at most `budget` swipes: it cuts when it can; else it makes
// a swipe after which a cut is open; else a natural swipe; else any swipe; and one swipe in
// `randomPercent` is picked at random among all of them. True when it clears the board.
bool lookAheadGame(const Board& board, int budget, Rng& rng, int randomPercent = 10);

}  // namespace levels
