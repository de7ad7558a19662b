// The geometry layer: for the current level it writes the anchor of every grid square, block
// and machine slot into the process-wide tables of app/globals.h, from the per-level anchors and
// offsets that the level compiler generates out of levels/ (play/FPLevels1_table.cpp).
// Depends on app/globals.h, play/level_data.h and the engine's Layer.
#pragma once
#include <span>

#include "engine/geometry.h"
#include "engine/node.h"
#include "play/level_data.h"

// One point of a level as a multiple of the cell pitch from the level's anchor; halves occur
// only in the anchors of two-cell blocks.
struct LevelOffset {
    double a = 0, b = 0;
};

// The geometry of one level: its design-space anchor (the centre of the top-right square), the
// grid size and the offsets of its squares, blocks and machine slots (object k at index k - 1).
struct LevelGeometry {
    int level = 0;
    double anchorX = 0, anchorY = 0;
    int columns = 0, rows = 0;
    std::span<const LevelOffset> squares;
    std::span<const LevelOffset> boxes;
    std::span<const LevelOffset> machines;
};

// Every level the compiler produced geometry for, in ascending level order (generated).
std::span<const LevelGeometry> levelGeometryTable();

// Whether a level number has geometry at all is levelHasGeometry (play/level_data.h); others
// leave the tables alone.

// The geometry of a level, or null when it has none.
const LevelGeometry* findLevelGeometry(int level);

// A tool that plays a level source the game was not built from (the level replay) lends its
// geometry here: while set, findLevelGeometry answers it for its level instead of the compiled
// table. The spans must outlive the loan; null ends it.
void lendLevelGeometry(const LevelGeometry* g);

// The anchor scaled to the screen: design x times width / (640 in portrait, 1136 in landscape),
// design y times height / (1136 in portrait, 640 in landscape); portrait means width < height.
struct ScaledAnchor {
    double x = 0, y = 0;
};
ScaledAnchor scaledAnchor(double anchorX, double anchorY, eng::Size screen);

// Writes squares 1..C*R, blocks 1..N and slots 1..2C+2R of `g` into the three tables (each
// with room for kAnchorTableSize points, entry 0 untouched): (X + a*D, Y + b*D) in double
// precision, stored as floats, D = boxDiff unscaled.
void writeLevelGeometry(const LevelGeometry& g, int boxDiff, eng::Size screen, eng::Vec2* squares,
                        eng::Vec2* boxes, eng::Vec2* machines);

class FPLevels1 : public eng::Layer {
public:
    static FPLevels1* create();
    // Reads "Box_Diff" of Which_Level into the global Box_Diff and fills Square_Point, Box_Point
    // and Machine_Point for that level. An unusable level is logged and leaves the tables alone.
    bool init() override;
    std::string className() const override { return "FPLevels1"; }

protected:
    FPLevels1() = default;
};
