// A level played on a game that was not built from it: its level data in a level file of its
// own, first on the search path (a directory per loan, as the level reader keeps a parsed file
// per path), and its board's offsets lent to the geometry layer, for as long as the loan lives.
// The level replay and the web game's editor play use it. Needs the game library only: what a
// level source compiles to comes in a LevelLoan (level_loan.h makes one from a source).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "play/FPLevels1.h"

namespace replay {

// A level as the game takes it: the level file's text and its board's geometry.
struct LevelLoan {
    int level = 0;
    double anchorX = 0, anchorY = 0;
    int columns = 0, rows = 0;
    std::vector<LevelOffset> squares, boxes, machines;
    std::string levelFile;  // the whole level file (an XML plist holding this one level)
};

// A loan as text (an XML property list), as the web editor's core hands it to the game page, and
// back: nothing, and why, when the text is not a whole loan.
std::string loanText(const LevelLoan& loan);
std::optional<LevelLoan> loanFromText(const std::string& text, std::string& why);

class LentLevel {
public:
    explicit LentLevel(LevelLoan loan);
    ~LentLevel();
    LentLevel(const LentLevel&) = delete;
    LentLevel& operator=(const LentLevel&) = delete;

private:
    std::filesystem::path dir_;
    LevelLoan loan_;
    LevelGeometry geometry_;
};

}  // namespace replay
