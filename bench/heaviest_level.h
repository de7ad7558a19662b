// The heaviest shipped board: most squares, blocks, machines and robots (a robot counts four,
// for its walking). The frame benchmarks of every platform draw this one.
#pragma once
#include "play/level_data.h"

inline int heaviestLevel() {
    int best = 1, bestSize = -1;
    for (int level = 1; level <= 137; ++level) {
        LevelReadResult r = loadLevelData(level);
        if (!r.ok()) continue;
        const LevelData& d = *r.data;
        const int size = d.Total_Square + d.Total_Box + d.Total_Machine + 4 * d.Total_Roboat;
        if (size > bestSize) best = level, bestSize = size;
    }
    return best;
}
