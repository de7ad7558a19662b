// Candidate boards for a wanted size, mechanics and difficulty, judged by the solver. The kept
// level is an ordinary LevelSource, written out as a source that a designer edits by hand.
// Seeded with our own generator, so a seed gives the same level on every machine.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/levels/level_source.h"
#include "tools/levels/solver.h"

namespace levels {

// splitmix64: small, fast, the same everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    int below(int n);  // 0 .. n-1 (n >= 1)
    bool chance(int percent) { return below(100) < percent; }

private:
    uint64_t state_;
};

// A block whose place and shape are given (its colour, and the axis of a single, are chosen).
struct FixedShape {
    int column = 0, row = 0, length = 1;
    int axis = 0;  // 0: the generator chooses (singles only)
};

struct LevelWish {
    int level = 0;
    std::string title;
    int columns = 3, rows = 3;
    double anchorX = 0, anchorY = 0;  // 0: centred on the canvas
    int pitch = 0;                    // 0: the largest that fits, at most 100
    int blocks = 4;
    std::vector<FixedShape> shapes;   // when given, exactly these blocks
    int weightSingle = 100, weightDouble = 0, weightTriple = 0;
    int colours = 2;                  // how many colours in play
    int trickyPercent = 50;           // blocks whose only cutter lies behind other blocks
    int twoColourMachines = 0;
    int chains = 0;                   // chains on one block (as many key carriers)
    int robots = 0;                   // 0..2, on different sides
    int minExtra = 0, maxExtra = 0;   // swipes beyond one per block that the best plan needs
    int slack = 2;                    // budget = fewest + slack
    bool bombHelps = false;           // some block whose removal saves 2 or more swipes
    bool eaterHelps = false;          // some lane crossing 4 or more blocks
    uint64_t seed = 1;
    int candidates = 4;               // sound candidates to choose the best of
    int attempts = 40;                // random starts at most
    int climbSteps = 300;             // changes tried per start
    double seconds = 45;              // stop looking for more candidates after this long
    bool acceptEasier = true;         // nothing met the wish: keep the hardest board found
    // Keep a board only when it has a trap of the board: a first swipe or a tempting cut after
    // which no win remains, even with more swipes (then the climb goes on towards deep traps and
    // a greedy player who loses).
    bool wantTrap = false;
    int trapSteps = 80;               // changes tried per candidate towards a trap
    bool titleFromBoard = false;      // the title is written from the board (mixed levels)
    bool breather = false;            // and says it is a breather
    // Keep a board only when it asks for an idea (ideas.h): natural swipes alone never win, so
    // every plan within the budget needs a counter-intuitive swipe, at least `minIdeas` of them.
    // A breather instead asks for none and is won by the look-ahead player often.
    bool wantIdea = false;
    int minIdeas = 1, maxIdeas = 99;
    double lookAheadMin = 0, lookAheadMax = 1;  // the look-ahead player's win rate kept
    int maxFewest = 28;               // the longest fewest plan a phone player is asked for

    bool asksForIdea() const { return wantIdea || breather; }  // judged by what it asks of a player
};

struct GenerateResult {
    std::optional<LevelSource> level;
    LevelReport report;
    bool trap = false, deepTrap = false;
    double greedyRate = 0;
    int ideas = 0;
    double lookAheadRate = 0;
    int tried = 0;
    std::string failure;  // why nothing was kept
    std::map<std::string, int> rejected;  // reason -> boards
};

// The canvas placement of a grid when the wish leaves it open.
void placeOnCanvas(LevelWish& wish);

GenerateResult generateLevel(const LevelWish& wish, const SolveLimits& limits = {});

}  // namespace levels
