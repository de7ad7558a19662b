// What a level contains, and what its title says it contains: a title names only mechanics that
// are on the board, and the mixed levels' titles are written from the board itself.
#pragma once
#include <string>
#include <vector>

#include "tools/levels/level_source.h"

namespace levels {

struct Mechanics {
    bool longBlocks = false;  // a block of two or three cells
    bool threes = false;      // a block of three cells
    bool twoColour = false;   // a two-colour cutter
    int chains = 0;           // chains on the chained block (as many keys)
    int robots = 0;
    int colours = 0;          // colours on the board, blocks and cutters
};

Mechanics mechanicsOf(const LevelSource& level);

// The words of the title that name what the board lacks ("robots" on a board without one, "two
// chains" on a board with three). Empty when the title tells the truth.
std::vector<std::string> untrueTitleWords(const LevelSource& level);

// A title for a mixed level written from its board: "Mixed board 52: a key, robots and threes."
std::string titleFromBoard(const LevelSource& level, bool breather);

}  // namespace levels
