// Two-colour cutters that earn their place: one that the fewest plan never cuts at is only noise
// on the board (a player reads two symbols and neither matters), so it is made a plain cutter.
#pragma once
#include <string>
#include <vector>

#include "tools/levels/level_source.h"
#include "tools/levels/solver.h"

namespace levels {

// Boards kept exactly as they were first drawn (the guided levels and the sample boards every
// other level was measured against): never rewritten by a tool.
inline bool levelIsKeptAsDrawn(int level) {
    for (int kept : {1, 2, 4, 5, 9, 13, 17, 50, 150})
        if (level == kept) return true;
    return false;
}

// The 1-based numbers of the two-colour cutters at which the solver's fewest plan cuts nothing.
// Empty when every two-colour cutter is used, or when the level cannot be solved in `limits`.
std::vector<int> unusedTwoColourCutters(const LevelSource& level, const SolveLimits& limits = {});

struct PlainResult {
    int plained = 0;         // cutters made plain
    int fewestBefore = 0, fewestAfter = 0;
    std::string failure;     // why the level was left as it was
};

// Makes every unused two-colour cutter plain, keeping the colour that some block's lane needs
// (the first colour when either will do), solving again after each change, since a new plan may
// leave another cutter unused. The budget keeps its spare swipes over the fewest, and a title
// written from the board ("Mixed board N: ...") is written again. The level is left untouched
// when it cannot be solved, or when a designer's title would name a cutter it no longer has.
PlainResult plainUnusedTwoColourCutters(LevelSource& level, const SolveLimits& limits = {});

}  // namespace levels
