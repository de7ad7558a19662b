// What a level source compiles to for the game (the level compiler's level file and offsets),
// ready to lend: the level replay's and the web editor core's.
#pragma once
#include "tools/levels/level_source.h"
#include "tools/replay/lent_level.h"

namespace replay {

LevelLoan loanOf(const levels::LevelSource& source);

}  // namespace replay
