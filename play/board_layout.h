// The board's layout decisions as small pure functions over plain values: which levels are
// shown mirrored, the mirror of an x table, picture names, overlay, robot, chain
// and padlock placement. The board builder applies them to sprites; tests call them directly.
#pragma once
#include <string>
#include <vector>

#include "engine/geometry.h"

// Levels whose "Display_Level" lies in [138, 226) or [315, 403) are shown mirrored left-right.
bool boardIsMirrored(int displayLevel);

// Smallest and largest x of entries 1..count of an anchor table.
struct XRange {
    float min = 0, max = 0;
};
XRange xRangeOf(const eng::Vec2* table, int count);
// The mirror of x inside the range: the ends swap, anything else becomes min + (max − x).
float mirrorX(float x, XRange range);

// Block picture for a length class (1..3), orientation code and colour; "" for a bad length.
std::string blockPictureName(int length, int upDown, int colour);
// Collision dummy of an orientation code (1 or 2); "" for any other code.
std::string blockDummyName(int upDown);
// Name of a two-colour machine: the letters of its colours (1 R, 2 B, 3 P, 4 G, 5 H, 6 Y), or
// "NONE" unless both lie in 1..6 and differ.
std::string machineName(int colour1, int colour2);

// Machine pictures of a side and colour.
struct MachinePictures {
    std::string base, overlay, front;
};
MachinePictures machinePictures(int side, int colour, bool twoColour);
std::string machineSecondHalfName(int side, int colour2);
std::string machineSecondOverlayName(int side, int colour2);
std::string machineFrameName(int side, int frame);  // "PA_MF_Ani_%d_%d.png"

// Where a machine's overlay sits inside the animated front, as a fraction of the base picture's
// content size, and whether it is drawn mirrored.
struct OverlayPlacement {
    eng::Vec2 fraction;
    bool flipped = false;
};
OverlayPlacement overlayPlacement(int side, bool mirrored);

// A robot's position next to its start machine at m, measuring a machine picture of size
// `machine` drawn at `scale`, and whether it is drawn mirrored.
struct RobotPlacement {
    eng::Vec2 position;
    bool flipped = false;
};
RobotPlacement robotPlacement(int side, eng::Vec2 m, eng::Size machine, float scale, bool mirrored);

// Position of chain j of `count` chains along a block, as a fraction of the block's content size
// (orientation code 1: along the height; 2: along the width).
eng::Vec2 chainFraction(int upDown, int count, int j);
// Position of chain j's padlock as a fraction of the chain picture's content size.
eng::Vec2 lockFraction(int upDown, int j);
// Chain picture of an orientation code; "" for a code that takes no chain.
std::string chainPictureName(int upDown);
