// Where the points of a level go: the anchor scaled to the screen, then whole and half pitches
// from it, evaluated in double precision and stored as floats.
#include <algorithm>

#include "app/globals.h"
#include "play/FPLevels1.h"

namespace {
const LevelGeometry* g_lent = nullptr;
}  // namespace

void lendLevelGeometry(const LevelGeometry* g) { g_lent = g; }

const LevelGeometry* findLevelGeometry(int level) {
    if (!levelHasGeometry(level)) return nullptr;
    if (g_lent && g_lent->level == level) return g_lent;
    auto table = levelGeometryTable();
    auto it = std::lower_bound(table.begin(), table.end(), level,
                               [](const LevelGeometry& g, int n) { return g.level < n; });
    return (it != table.end() && it->level == level) ? &*it : nullptr;
}

ScaledAnchor scaledAnchor(double anchorX, double anchorY, eng::Size screen) {
    const bool portrait = screen.width < screen.height;
    return {static_cast<double>(screen.width) / (portrait ? 640.0 : 1136.0) * anchorX,
            static_cast<double>(screen.height) / (portrait ? 1136.0 : 640.0) * anchorY};
}

void writeLevelGeometry(const LevelGeometry& g, int boxDiff, eng::Size screen, eng::Vec2* squares,
                        eng::Vec2* boxes, eng::Vec2* machines) {
    // Plain names rather than a structured binding: clang 14 (the fuzz build) cannot capture those.
    const auto anchor = scaledAnchor(g.anchorX, g.anchorY, screen);
    const double X = anchor.x, Y = anchor.y;
    const double D = boxDiff;
    auto write = [&](std::span<const LevelOffset> offsets, eng::Vec2* table) {
        const size_t n = std::min(offsets.size(), static_cast<size_t>(kAnchorTableSize - 1));
        for (size_t k = 0; k < n; ++k)
            table[k + 1] = {static_cast<float>(X + offsets[k].a * D),
                            static_cast<float>(Y + offsets[k].b * D)};
    };
    write(g.squares, squares);
    write(g.boxes, boxes);
    write(g.machines, machines);
}
