// How a level plays for careless players, on the cell model: the fewest plan and its slack, the
// share of first swipes that still win, the win rates of a greedy player (cuts whenever it can,
// else any swipe that moves something) and a random player (any swipe that moves something) over
// seeded playouts, and the traps they walk into. A trap is a swipe after which no win remains
// within the budget; it is deep when the position is still lost with `deepExtra` swipes more, so
// it is a trap of the board and not of the budget. Playouts draw from levels::Rng, so a seed
// means the same playouts on every machine.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/levels/board.h"
#include "tools/levels/ideas.h"
#include "tools/levels/level_source.h"
#include "tools/levels/solver.h"

namespace levels {

struct LevelQuality;

struct QualityOptions {
    int playouts = 100;   // per player
    uint64_t seed = 1;
    int deepExtra = 5;    // swipes more that a deep trap still does not forgive
    // Per position searched; a search cut off leaves the position unknown (never a trap).
    SolveLimits limits{80, 150'000, 1'000'000};
    SolveLimits bestLimits{};  // the fewest plan of the level itself
    IdeaLimits ideaLimits{};
    // Told the name of each measure as it starts ("first swipes", "idea", ...), and the level
    // measured so far, so that a slow run can show its progress and its first answers.
    std::function<void(const char* stage, const LevelQuality& sofar)> stage;
};

// What the fewest plan does.
struct PlanUse {
    int twoColourCuts = 0;  // cuts at a two-colour cutter
    int keyCuts = 0;        // cuts of a key carrier
    int bumps = 0;          // swipes into a robot (the cell model never needs one: a bump moves nothing)
    int waits = 0;          // cuts at a cutter a robot walks past: the player may have to wait
};

struct LevelQuality {
    int level = 0;
    int budget = 0;
    bool solved = false, optimal = false;
    int fewest = 0;
    int firstMoves = 0, winningFirstMoves = 0;
    int fatalFirst = 0, deepFirst = 0;  // first swipes after which no win remains (deep: even with more)
    int playouts = 0, greedyWins = 0, randomWins = 0;
    int fatalCuts = 0, deepCuts = 0;    // distinct cuts met in the playouts that lose a winnable position
    int unknown = 0;                    // positions whose search was cut off
    PlanUse plan;
    // What the level asks (ideas.h): the fewest counter-intuitive swipes of a plan within the
    // budget, whether natural swipes alone ever win, and the look-ahead player's wins.
    IdeaResult idea;
    NaturalResult natural;
    int lookAheadWins = 0;

    int slack() const { return budget - fewest; }
    bool hasTrap() const { return fatalFirst + fatalCuts > 0; }
    bool hasDeepTrap() const { return deepFirst + deepCuts > 0; }
    double greedyRate() const { return playouts ? double(greedyWins) / playouts : 0; }
    double randomRate() const { return playouts ? double(randomWins) / playouts : 0; }
    // H: the look-ahead player's win rate, the closest model of a person's first try.
    double lookAheadRate() const { return playouts ? double(lookAheadWins) / playouts : 0; }
    // An idea: every plan within the budget needs a counter-intuitive swipe, and natural swipes
    // alone never win. A breather asks for none.
    bool hasIdea() const { return idea.known && idea.ideas >= 1 && !natural.wins; }
    bool isBreather() const { return idea.known && idea.ideas == 0; }
    double winningFirstShare() const { return firstMoves ? double(winningFirstMoves) / firstMoves : 0; }
};

LevelQuality measureLevel(const LevelSource& level, const QualityOptions& options = {});

// What seeds a level's playouts: a hash of the grid, its cutters and its blocks. The level's
// number, title, budget, placement on the canvas and robots are left out, so a board keeps its
// measure wherever it is shipped and whatever walk its robots are given.
uint64_t boardFingerprint(const LevelSource& level);

// The generator's quick look for a trap: along the first `positions` steps of the fewest plan,
// every swipe the plan does not make, and how many swipes it costs (the fewest after it, minus the
// fewest before it, plus one). A swipe that costs more than the slack is a trap; one that costs
// more than the slack plus `deepExtra` (or loses the board outright) is a deep trap.
struct TrapProbe {
    int worstCost = 0;     // capped at slack + deepExtra + 1
    int worstTrapCost = 0;  // of the first swipes and the later cuts alone
    int traps = 0, deepTraps = 0;
};
TrapProbe probeTraps(const Board& board, const std::vector<Move>& plan, int budget, int positions,
                     const QualityOptions& options);

// Every level of `levels` (all, or the numbers in `wanted`) measured on `jobs` threads, in level
// order, with a progress line on stderr.
std::vector<LevelQuality> measureLevels(const std::vector<LevelSource>& levels, const std::vector<int>& wanted,
                                        const QualityOptions& options, int jobs);

// The header and one row of the quality table (plain columns).
std::string qualityHeader();
std::string qualityRow(const LevelQuality& q);

}  // namespace levels
