// The shipped level with the most to draw: squares, blocks and machines, robots counting four
// (each walks with its parts). The frame benchmarks of every platform and the memory checks
// run on it.
#pragma once
#include "play/level_data.h"

inline int heaviestShippedLevel() {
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
