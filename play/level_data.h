// One level as the level file "Duv_Level_Data.plist" gives it, and the pure reader that takes it
// out of the parsed property list. The reader either returns the whole level, checked against
// what the board builder and the rules index, or says why the level cannot be played; a board is
// only ever built from a complete level. Depends on engine/value.h (and engine/files.h for the
// file helpers) and play/rules.h.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/value.h"
#include "play/board_limits.h"
#include "play/rules.h"

// Chain_Count, indexed by block number.
constexpr int kChainTableSize = kMaxObjects;

// The level file's name and the key format of a level entry.
inline constexpr const char* kLevelFileName = "Duv_Level_Data.plist";
inline constexpr const char* kLevelKeyFormat = "Main_Level_%d";

// The rules a level keeps whoever checks it: this reader, and the level compiler, which runs this
// reader on every level it writes and names the source line where a rule is broken.
inline constexpr int kColourCount = 6;     // block and machine colours 1..6
inline constexpr int kLongestBlock = 3;    // squares a block covers, 1..3
inline constexpr int kSideCount = 4;       // robot sides 1..4
inline constexpr int kFewestMoves = 1;
inline constexpr int kMostMoves = 1000000;
// Robots stand within rules::kRobotTolerance of a machine; half a pitch must be more than that so
// that a robot between two machines is never taken for standing at one.
inline constexpr int kBoxDiffFloor = static_cast<int>(2 * rules::kRobotTolerance);
constexpr bool boxDiffKeepsRobotsApart(int boxDiff) { return boxDiff > kBoxDiffFloor; }
// Every collected key breaks the next chain of the locked block: as many keys as chains, or the
// level cannot be won (too few) or a key finds no chain (too many).
constexpr bool keysMatchChains(int keys, int chains) { return keys == chains; }
// The level numbers the board geometry exists for: 1..137 and 150.
constexpr bool levelHasGeometry(int level) { return (level >= 1 && level <= 137) || level == 150; }

// The fields of one level, named as the play scene names them.
struct LevelData {
    int level = 0;  // the number it was read for

    int Total_Moves = 0;
    int Total_Square = 0;
    int Total_Box = 0;
    int Total_Machine = 0;
    float Square_Scale = 0;
    int Box_Diff = 0;
    bool Is_Roboat_View = false;
    int Total_Roboat = 0;
    bool Is_Lock_View = false;

    std::vector<int> Box_Color;             // 1..6 per block
    std::vector<int> Box_Is_Single;         // 1, 2, 3 cells
    std::vector<int> Box_Up_Down;           // 1 vertical, 2 horizontal
    std::vector<int> Machine_Color;         // 1..6 per machine
    std::vector<int> Machine_Color_Double;  // second colour, 0 for one-colour machines
    std::vector<bool> Machine_Double;       // rebuilt: second colour >= 1
    std::vector<int> Machine_Split_Count;   // C, C+R, 2C+R, 2C+2R
    std::vector<int> Box_Key_Grid;          // key carriers (block numbers); empty unless Is_Lock_View
    std::vector<int> Box_Chain_Grid;        // chained blocks; empty unless Is_Lock_View
    std::array<int, kChainTableSize> Chain_Count{};  // chains per block number
    std::vector<int> Roboat_Machine_Value;       // side 1..4 per robot; empty unless Is_Roboat_View
    std::vector<int> Roboat_Machine_Pos_Start;   // machine numbers, 1-based
    std::vector<int> Roboat_Machine_Pos_End;

    bool operator==(const LevelData&) const = default;
};

// The outcome of reading one level: the level, or why it cannot be played.
struct LevelReadResult {
    std::optional<LevelData> data;
    // "Main_Level_7: missing key \"Box_Color\"/\"Color_3\"" and the like; empty on success.
    std::string error;
    bool ok() const { return data.has_value(); }
};

// "Main_Level_%d" filled with the level number.
std::string levelKey(int level);

// Reads level `level` from the root of the parsed level file, in the file's reading order, and
// checks it: every scalar, every nested dictionary and every entry key 1..N present; lists as long
// as their totals; values in range; the machine ring whole; keys and chains naming real blocks.
// The first fault found is the reason given.
LevelReadResult readLevelData(const eng::Value& root, int level);
// The same from the level's own entry (the value under "Main_Level_<level>").
LevelReadResult readLevelEntry(const eng::Value& entry, int level);

// The same from the shipped level file, found through the engine's search paths. The file is
// opened once per process (again only when its path, size or time changes) and only the level's
// own entry is parsed, so a level start never builds the other levels.
LevelReadResult loadLevelData(int level);

// The playable level (one the shipped file has whole, within the levels the counter runs
// through, 1..kLastLevel) nearest to `level`, the lower one on a tie; 0 when there is none.
inline constexpr int kLastLevel = 137;
int nearestPlayableLevel(int level);

// Only the cell pitch of a level, as the geometry layer reads it; empty with `error` set when the
// file, the level entry or its "Box_Diff" is missing.
std::optional<int> loadLevelBoxDiff(int level, std::string* error);
