// A level source played on a game that was not built from it: its level data in a level file
// of its own, first on the search path (a directory per loan, as the level reader keeps a parsed
// file per path), and its board's offsets lent to the geometry layer, for as long as the loan
// lives. The level replay and the web game's editor play use it. Needs the game library.
#pragma once
#include <filesystem>
#include <vector>

#include "play/FPLevels1.h"
#include "tools/levels/level_source.h"

namespace replay {

class LentLevel {
public:
    explicit LentLevel(const levels::LevelSource& source);
    ~LentLevel();
    LentLevel(const LentLevel&) = delete;
    LentLevel& operator=(const LentLevel&) = delete;

private:
    std::filesystem::path dir_;
    std::vector<LevelOffset> squares_, boxes_, machines_;
    LevelGeometry geometry_;
};

}  // namespace replay
