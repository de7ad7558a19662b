// The level tool chain's plain model of one level as written in levels/*.txt: grid, anchor,
// pitch, scale, budget, the machine ring, the blocks with their keys and chains, and the robots.
// The parser turns text into this model with file:line diagnostics; the checks enforce the rules
// the game relies on; the emitters derive the level file's dictionary and the geometry table.
// Plain C++ only, except levelDictionary() (engine/value.h).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/value.h"

namespace levels {

// Colour codes 1..6 and their letters in the sources: R B P G H Y.
constexpr const char* kColourLetters = "RBPGHY";
int colourFromLetter(char c);  // 0 when not a colour letter
char letterOfColour(int colour);

// Sides of the board and the axes of blocks, numbered as the game numbers them.
constexpr int kTop = 1, kRightSide = 2, kBottom = 3, kLeftSide = 4;  // sides
constexpr int kVertical = 1, kHorizontal = 2;                      // axes

struct Diagnostic {
    std::string file;
    int line = 0;  // 0: the file as a whole
    std::string reason;
    std::string text() const;  // "levels/level_001.txt:12: reason"
};

struct SourceMachine {
    int colour = 0;  // 1..6
    int second = 0;  // second colour of a two-colour machine, 0 for one colour
    int line = 0;
};

// A block; `column` counts from the right edge (0 = rightmost), `row` from the top, both of the
// block's top-right cell, as the game numbers squares.
struct SourceBlock {
    std::string id;  // the name used in the board picture
    int colour = 0;
    int length = 1;  // 1..3 cells
    int axis = kVertical;
    int column = 0, row = 0;
    bool key = false;  // carries a key
    int chains = 0;    // chains on it (a chained block)
    int line = 0;      // the line declaring it
};

struct SourceRobot {
    int side = 0;
    int start = 0, end = 0;  // machine numbers, 1-based
    int line = 0;
};

struct LevelSource {
    std::string file;
    int level = 0;
    int columns = 0, rows = 0;
    double anchorX = 0, anchorY = 0;
    int pitch = 0;       // Box_Diff
    double scale = 0;    // Square_Scale
    int moves = 0;       // Total_Moves
    std::string title;   // the first comment line, for tables
    std::vector<SourceMachine> machines;  // ring order: top R->L, right T->B, bottom R->L, left T->B
    std::vector<SourceBlock> blocks;      // numbered by their top-right cell in square order
    std::vector<SourceRobot> robots;
    std::map<std::string, int> keywordLines;  // "pitch" -> its line, for diagnostics

    int machineCount() const { return 2 * columns + 2 * rows; }
    // Sides of machine numbers, Machine_Split_Count: C, C+R, 2C+R, 2C+2R.
    std::vector<int> splitCounts() const;
    int sideOfMachine(int machine) const;  // 1..4, 0 outside the ring
    int chainedBlock() const;              // 1-based, 0 when none
};

struct ParseResult {
    std::optional<LevelSource> level;
    std::vector<Diagnostic> errors;
};

// Reads the text of one level source. Syntax errors come back with their line.
ParseResult parseLevelSource(const std::string& text, const std::string& file);

// The rules the game relies on (ranges, ring, keys and chains, robots, travel, mirroring, fit on
// the canvas, and the guided first level). Empty when the level is sound.
std::vector<Diagnostic> checkLevelSource(const LevelSource& level);

// Writes a level back as source text (what the generator saves and a designer edits).
std::string formatLevelSource(const LevelSource& level);

// Offsets in pitches from the anchor, as the geometry table stores them.
struct Offset {
    double a = 0, b = 0;
    bool operator==(const Offset&) const = default;
};
std::vector<Offset> squareOffsets(const LevelSource& level);
std::vector<Offset> blockOffsets(const LevelSource& level);
std::vector<Offset> machineOffsets(const LevelSource& level);

// Whether the level is shown mirrored for some "Display_Level" (levels 50..137).
bool levelIsMirrored(int level);

// The level's dictionary for "Duv_Level_Data.plist": nine scalars, thirteen dictionaries.
eng::Value levelDictionary(const LevelSource& level);
// The whole level file's root: "Main_Level_%d" -> dictionary for every level.
eng::Value levelFileRoot(const std::vector<LevelSource>& levels);
// The C++ source of the geometry table (play/FPLevels1_table.cpp).
std::string geometryTableSource(const std::vector<LevelSource>& levels);

// Reads every levels/level_*.txt of a directory, in level order, checking each and the set
// (no level twice, file names agree with the level lines). Diagnostics of all files.
struct LevelSet {
    std::vector<LevelSource> levels;
    std::vector<Diagnostic> errors;
};
LevelSet loadLevelDirectory(const std::string& dir);

// The file a level's source lives in: "level_007.txt".
std::string sourceFileName(int level);

}  // namespace levels
