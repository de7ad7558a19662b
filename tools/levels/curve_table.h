// The measured curve of the shipped levels as a table (levels/curve.tsv), and what a curve must
// be: an idea in nearly every level from 11 on, breathers that are generous, openings that teach,
// plans short enough for a phone. level_curve writes and draws the table; the tests read it and
// hold the levels to the same verdict.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/levels/quality.h"

namespace levels {

struct CurvePoint {
    int level = 0, budget = 0, fewest = 0, greedyWins = 0, playouts = 0;
    std::string trap;  // "deep", "budget" or "-"
    int twoColourCuts = 0, keyCuts = 0;  // of the fewest plan
    int ideas = 0;                       // idea count (counter-intuitive swipes needed)
    int naturalFewest = 0;               // natural swipes alone win in this many; 0: never
    int lookAheadWins = 0;               // of `playouts` games of the look-ahead player

    int slack() const { return budget - fewest; }
    bool hasIdea() const { return ideas >= 1 && naturalFewest == 0; }
    bool breather() const { return ideas == 0; }
    double lookAhead() const { return playouts ? double(lookAheadWins) / playouts : 0; }
    double greedy() const { return playouts ? double(greedyWins) / playouts : 0; }
};

CurvePoint curvePoint(const LevelQuality& q);

// The table's text, and its reading; an error names the file and line.
std::string curveTable(const std::vector<CurvePoint>& points);
bool readCurveTable(const std::string& path, std::vector<CurvePoint>& points, std::string& error);

// The first level of each chapter, and the chapters themselves (for the picture and the verdict).
struct Chapter {
    int first, last;
    const char* name;
};
const std::vector<Chapter>& chapters();

// The groups the order target holds, first and last level: each mechanic's chapter from 11 to
// 49, and each wave of eight of the mixed chapter. Inside one the levels go from the one the
// look-ahead player wins most to the one it wins least.
std::vector<std::pair<int, int>> orderGroups();

// Where each source must move, level number to level number, so that every group is in that
// order (only the sources that move). The group's first level, its breathers and the boards
// kept as first drawn stay; the others take the remaining numbers of their group.
std::map<int, int> orderMoves(const std::vector<CurvePoint>& points);

// How the curve of levels 11..137 measures against what it must be. Each target says whether it
// holds and, when not, which levels miss it.
struct CurveTarget {
    std::string key;   // a short name for lists: "ideas", "breathers", ...
    std::string name;
    bool holds = true;
    std::string detail;  // the figure, and the levels that miss
};
std::vector<CurveTarget> judgeCurve(const std::vector<CurvePoint>& points);

}  // namespace levels
