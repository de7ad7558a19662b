// Pure layout rules of the board: mirroring, sides, picture names and placements.
#include "play/board_layout.h"

#include <algorithm>

#include "engine/device.h"
#include "play/rules.h"

bool boardIsMirrored(int displayLevel) {
    return (displayLevel >= 138 && displayLevel < 226) || (displayLevel >= 315 && displayLevel < 403);
}

// The table is read from entry 1 to entry count, so it must hold count + 1 entries and entry 0 is
// ignored. A count below 1 returns the default range of 0 to 0.
XRange xRangeOf(const eng::Vec2* table, int count) {
    XRange r;
    for (int k = 1; k <= count; ++k) {
        float x = table[k].x;
        // The first entry seeds both ends. Without that the default 0 would stay as the minimum of
        // a table such as 120, 200, which has no zero in it.
        if (k == 1 || x < r.min) r.min = x;
        if (k == 1 || x > r.max) r.max = x;
    }
    return r;
}

float mirrorX(float x, XRange range) {
    // The ends are swapped by exact comparison because min + (max - min) can miss max by a
    // rounding step in floats. Other values take the formula: in a range of 40 to 600, 180 becomes
    // 40 + 420 = 460.
    if (x == range.min) return range.max;
    if (x == range.max) return range.min;
    return range.min + (range.max - x);
}

std::string blockPictureName(int length, int upDown, int colour) {
    static const char* const kFormats[3] = {"PA_Grid_Single_%d_%d.png", "PA_Grid_Double_%d_%d.png",
                                            "PA_Grid_Triple_%d_%d.png"};
    if (length < 1 || length > 3) return "";
    return eng::format(kFormats[length - 1], upDown, colour);
}

std::string blockDummyName(int upDown) {
    if (upDown == 1) return "PA_Dummy_1.png";
    if (upDown == 2) return "PA_Dummy_2.png";
    return "";
}

std::string machineName(int colour1, int colour2) {
    if (colour1 < 1 || colour1 > 6 || colour2 < 1 || colour2 > 6 || colour1 == colour2) return "NONE";
    // The order of the colours counts: (1, 2) gives "RB" while (2, 1) gives "BR".
    return std::string{rules::colourLetter(colour1), rules::colourLetter(colour2)};
}

MachinePictures machinePictures(int side, int colour, bool twoColour) {
    MachinePictures p;
    // The file names put the colour before the side, the reverse of the parameter order: side 2
    // with colour 5 gives "PA_MH_R_5_Base_2.png" for a two-colour machine. The other half comes
    // from machineSecondHalfName and machineSecondOverlayName.
    if (twoColour) {
        p.base = eng::format("PA_MH_R_%d_Base_%d.png", colour, side);
        p.overlay = eng::format("PA_MH_R_%d_Base_%d_Ani_1.png", colour, side);
    } else {
        p.base = eng::format("PA_MF_%d_Base_%d.png", colour, side);
        p.overlay = eng::format("PA_MF_%d_Base_%d_Ani_1.png", colour, side);
    }
    p.front = eng::format("PA_MF_Ani_%d_1.png", side);
    return p;
}

std::string machineSecondHalfName(int side, int colour2) {
    return eng::format("PA_MH_L_%d_Base_%d.png", colour2, side);
}

std::string machineSecondOverlayName(int side, int colour2) {
    return eng::format("PA_MH_L_%d_Base_%d_Ani_1.png", colour2, side);
}

std::string machineFrameName(int side, int frame) { return eng::format("PA_MF_Ani_%d_%d.png", side, frame); }

OverlayPlacement overlayPlacement(int side, bool mirrored) {
    switch (side) {
        case 1: return {{0.5f, 0.28f}, false};
        case 3: return {{0.5f, 0.8f}, false};
        // Mirroring exchanges the x fractions of sides 2 and 4 and sets the flip; sides 1 and 3
        // sit at x 0.5, so they ignore it.
        case 2: return mirrored ? OverlayPlacement{{0.8f, 0.6f}, true} : OverlayPlacement{{0.2f, 0.6f}, false};
        case 4: return mirrored ? OverlayPlacement{{0.2f, 0.6f}, true} : OverlayPlacement{{0.8f, 0.6f}, false};
        default: return {{0.5f, 0.5f}, false};
    }
}

RobotPlacement robotPlacement(int side, eng::Vec2 m, eng::Size machine, float scale, bool mirrored) {
    const float w = machine.width * scale, h = machine.height * scale;
    RobotPlacement p{m, false};
    switch (side) {
        case 1: p = {{m.x, m.y + 0.25f * h}, false}; break;
        case 3: p = {{m.x, m.y + 0.11f * h}, false}; break;
        case 2:
            p = mirrored ? RobotPlacement{{m.x - 0.05f * w, m.y + 0.26f * h}, true}
                         : RobotPlacement{{m.x + 0.05f * w, m.y + 0.26f * h}, false};
            break;
        case 4:
            p = mirrored ? RobotPlacement{{m.x + 0.05f * w, m.y + 0.26f * h}, true}
                         : RobotPlacement{{m.x - 0.05f * w, m.y + 0.26f * h}, false};
            break;
        default: break;
    }
    // The pacing finds a robot at a machine within 25 units on each axis; on large boards the
    // offset above would exceed that and the robot would never be seen at its start (and never
    // walk). Keep it a unit inside, clear of float rounding.
    constexpr float kLimit = 24;
    // The limit applies to the offset from m, not to the position, and to each axis separately. On
    // side 1 a machine drawn 160 high asks for an offset of 40 and gets 24.
    p.position.x = m.x + std::clamp(p.position.x - m.x, -kLimit, kLimit);
    p.position.y = m.y + std::clamp(p.position.y - m.y, -kLimit, kLimit);
    return p;
}

eng::Vec2 chainFraction(int upDown, int count, int j) {
    static const float kAlong[4][4] = {
        {0.5f, 0, 0, 0}, {0.25f, 0.75f, 0, 0}, {0.25f, 0.5f, 0.75f, 0}, {0.2f, 0.4f, 0.6f, 0.8f}};
    // Level data uses 1..4 chains; more are spread evenly so that none falls off the block.
    float along = (count >= 1 && count <= 4 && j >= 0 && j < count)
                      ? kAlong[count - 1][j]
                      : static_cast<float>(j + 1) / static_cast<float>(count + 1);
    return upDown == 2 ? eng::Vec2{along, 0.5f} : eng::Vec2{0.5f, along};
}

eng::Vec2 lockFraction(int upDown, int j) {
    // Padlocks alternate between the two sides of neighbouring chains, and the offset runs across
    // the axis that chainFraction spreads the chains along.
    float f = (j % 2 == 0) ? 0.25f : 0.75f;
    return upDown == 2 ? eng::Vec2{0.5f, f} : eng::Vec2{f, 0.5f};
}

std::string chainPictureName(int upDown) {
    if (upDown == 1) return "PA_Chain.png";
    if (upDown == 2) return "PA_Chain_2.png";
    return "";
}
