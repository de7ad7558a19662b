// Picture-space sizes of the board pieces. One grid cell is kCell pixels; a level draws its
// board at Square_Scale = Box_Diff / kCell, so these sizes decide what touches what.
#pragma once

namespace assetgen::layout {

constexpr int kCell = 100;
constexpr int kBlockGap = 4;  // clear pixels on each side of a block inside its cells
constexpr int blockLong(int cells) { return cells * kCell - 2 * kBlockGap; }
constexpr int kBlockShort = kCell - 2 * kBlockGap;

// Collision dummies: small enough that one pitch ahead of a block's front cell centre they
// clear the block itself, large enough to meet whatever covers the next cell's centre.
constexpr int kDummyAlong = 44, kDummyAcross = 28;
constexpr int kRobotDummy = 76;

// Cutters fill a cell beside the grid, a little inset: every base picture has the same size,
// and a robot placed 0.26 of that height off its cutter stays within the pacing tolerance (25)
// even at scale 1. Cutter art is drawn on a 100-unit square scaled to kMachine.
constexpr int kMachine = 96;
// Where the opening jaw sits inside a cutter, as fractions of the machine picture (engine
// space, y up) per side 1 top, 2 right, 3 bottom, 4 left.
struct JawBox {
    double fx, fy;  // centre
    int w, h;       // picture size
};
constexpr JawBox kJaw[5] = {{0, 0, 0, 0}, {0.5, 0.28, 77, 33}, {0.2, 0.6, 33, 69},
                            {0.5, 0.8, 77, 33}, {0.8, 0.6, 33, 69}};

constexpr int kRobotW = 88, kRobotH = 96;
// How much higher the top side's robot figure stands in its picture, so that the cutter's emblem
// (drawn over robots) lies on its chest, not over its eyes.
constexpr int kRobotTopLift = 14;
constexpr int kChainLong = kBlockShort - 4;  // a chain across a block stays inside the block
constexpr int kBoxEater = 110;

}  // namespace assetgen::layout
