// The level curve: what the generator is asked for at every level number (size, mechanics,
// difficulty, budget slack). Levels whose sources exist are kept as they are; the plan only
// says how a missing one is made.
#pragma once
#include <vector>

#include "tools/levels/generator.h"

namespace levels {

// Every generated level, in level order (1..137 and 150; 1 and 2 are written by hand).
std::vector<LevelWish> levelPlan();

// The levels from 11 on that ask for no idea: a breather after a run of harder ones.
bool plannedBreather(int level);
// The first level of each mechanic's chapter (long blocks, threes, two-colour cutters, keys,
// robots).
bool opensAChapter(int level);

}  // namespace levels
