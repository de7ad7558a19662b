// The play rules' pure decisions (see rules.h). Everything here is arithmetic over the values
// passed in; the scan is the game's hot path and touches nothing but its two arguments.
#include "play/rules.h"

#include "app/node_tags.h"
#include "play/opacity_marks.h"

namespace rules {

// The y axis points up, so kUp is +1. The zero vector for a bad code carries through the callers:
// scanSlide stops before walking, and machineFrontPoint returns the machine's own position.
eng::Vec2 directionUnit(int direction) {
    switch (direction) {
    case kUp: return {0, 1};
    case kRight: return {1, 0};
    case kDown: return {0, -1};
    case kLeft: return {-1, 0};
    default: return {0, 0};
    }
}

int swipeDirection(int axis, eng::Vec2 start, eng::Vec2 touch) {
    // Travel across the block's axis is ignored. From (100, 100) to (160, 109) a vertical block
    // sees dy = 9 and stays put despite the 60 units sideways; at dy = 10 it fires, since both
    // limits are inclusive.
    if (axis == kVertical) {
        float dy = touch.y - start.y;
        if (dy >= kSwipeDistance) return kUp;
        if (dy <= -kSwipeDistance) return kDown;
    } else if (axis == kHorizontal) {
        float dx = touch.x - start.x;
        if (dx >= kSwipeDistance) return kRight;
        if (dx <= -kSwipeDistance) return kLeft;
    }
    return kNoDirection;
}

int pickBlock(const PickCandidate* blocks, int count, eng::Vec2 point) {
    for (int i = 0; i < count; ++i) {
        const PickCandidate& b = blocks[i];
        if (b.opacity == opacity::kFreeBlock && !b.busy && b.box.containsPoint(point)) return i + 1;
    }
    return 0;
}

int guidedBlock(int hintState) {
    switch (hintState) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 2;
    default: return 0;
    }
}

SizeParams sizeParams(int length, float squareScale) {
    switch (length) {
    // The cast drops the fraction: at scale 1.25 a two-cell block gets 62, not 62.5. The stand-off
    // is half the block plus half a cell for the machine, (2 + 1) / 2 = 1.5, the same sum
    // boxDifference makes for a one-cell obstacle.
    case 2: return {static_cast<int>(squareScale * 50.0f), 0.25f, 1.5f};
    case 3: return {static_cast<int>(squareScale * 100.0f), 0.35f, 2.0f};
    default: return {0, 0.25f, 1.0f};
    }
}

float designRatioX(eng::Size screen) {
    // The comparison is strict, so a square screen counts as landscape here and in designRatioY.
    // The two must agree, or the axes would be scaled for different orientations.
    return screen.width / (screen.width < screen.height ? 640.0f : 1136.0f);
}

float designRatioY(eng::Size screen) {
    return screen.height / (screen.width < screen.height ? 1136.0f : 640.0f);
}

float slidePitch(int direction, eng::Size screen, int boxDiff) {
    // Each axis uses its own ratio, so a cell can be taller than it is wide. With boxDiff 100, a
    // portrait screen 1280 wide gives a horizontal pitch of 200 whatever its height.
    if (isVerticalDirection(direction)) return designRatioY(screen) * static_cast<float>(boxDiff);
    if (direction == kRight || direction == kLeft) return designRatioX(screen) * static_cast<float>(boxDiff);
    return 0;
}

float boxDifference(int hitLength, int hitAxis, int movingLength, int axisArg) {
    if (movingLength < 1 || movingLength > 3 || hitLength < 1 || hitLength > 3) return 0;
    // A hit block lying across the motion is one cell thick; only one lying along it adds its full
    // length. A three-cell block stops 2.0 cells from a crosswise two-cell block and 2.5 from a
    // parallel one. The axis codes of a one-cell block are not checked because they cannot change
    // the result.
    int hitCells = 1;
    if (hitLength > 1) {
        if (hitAxis < 1 || hitAxis > 2 || axisArg < 1 || axisArg > 2) return 0;
        if (hitAxis == axisArg) hitCells = hitLength;
    }
    return static_cast<float>(movingLength + hitCells) * 0.5f;
}

float slideDuration(float dist, int boxDiff) {
    // A broken pitch (0) must not divide; treat it as a long slide.
    if (boxDiff <= 0) return 0.2f;
    float cells = dist / static_cast<float>(boxDiff);
    if (!(cells < 4.0f)) return 0.2f;  // also catches NaN and huge parked distances
    // The test above keeps large values and NaN away from this conversion, which would be
    // undefined for them. With boxDiff 100, a distance of 290 truncates to 2 cells and takes 0.1
    // s, while 350 gives 3 and takes 0.15 s.
    int whole = static_cast<int>(cells);
    if (whole <= 2) return 0.1f;
    if (whole == 3) return 0.15f;
    return 0.2f;
}

eng::Vec2 blockStopPoint(eng::Vec2 dummy, eng::Vec2 hit, int direction, float pitch, float cells) {
    eng::Vec2 u = directionUnit(direction);
    // Backs off from the hit centre against the motion: going right at pitch 100 with 1.5 cells, a
    // hit at x = 300 gives x = 150. The other coordinate is not copied because a long block lying
    // crosswise may have its centre in another row or column.
    eng::Vec2 rest = hit - u * (pitch * cells);
    if (isVerticalDirection(direction)) dummy.y = rest.y;
    else if (direction == kRight || direction == kLeft) dummy.x = rest.x;
    return dummy;
}

eng::Vec2 machineFrontPoint(eng::Vec2 machine, int direction, float pitch, float standOff) {
    return machine - directionUnit(direction) * (pitch * standOff);
}

ScanResult scanSlide(const ScanBoard& board, const ScanProbe& probe) {
    ScanResult r;
    eng::Vec2 u = directionUnit(probe.direction);
    eng::Vec2 p = probe.start;
    // The board also holds the moving block's own box, so the walk starts at its leading cell and
    // the first box tested lies one pitch beyond that.
    p += u * static_cast<float>(probe.frontOffset);
    r.front = p;
    r.dummyAt = p;
    // Without a direction the step would be zero and every test would hit the same spot, so the
    // result stays Nothing with 0 steps.
    if (u.x == 0 && u.y == 0) return r;
    const eng::Vec2 step = u * probe.pitch;
    // Counts are capped at the array size because they index fixed arrays; a negative count simply
    // skips its loop.
    const int blocks = board.blockCount < kMaxObjects ? board.blockCount : kMaxObjects;
    const int robots = board.robotCount < kMaxObjects ? board.robotCount : kMaxObjects;
    const int machines = board.machineCount < kMaxObjects ? board.machineCount : kMaxObjects;
    for (int s = 1; s <= kScanSteps; ++s) {
        p += step;
        const eng::Rect box = probe.boxAt(p);
        // Recorded before the tests so that a hit reports the step it happened on. A walk that
        // meets nothing leaves the last step and the last point tested here.
        r.steps = s;
        r.dummyAt = p;
        for (int b = 0; b < blocks; ++b) {
            if (!board.blockBusy[b] && board.blockBox[b].intersectsRect(box)) {
                r.outcome = ScanOutcome::Block;
                r.hit = b + 1;
                return r;
            }
        }
        // Robots come before machines because a robot can stand at a machine, and must then be met
        // in its place.
        if (board.robotsInScan) {
            for (int i = 0; i < robots; ++i) {
                if (board.robotBox[i].intersectsRect(box)) {
                    r.outcome = ScanOutcome::Robot;
                    r.hit = i + 1;
                    return r;
                }
            }
        }
        for (int m = 0; m < machines; ++m) {
            if (board.machineBox[m].intersectsRect(box)) {
                r.outcome = ScanOutcome::Machine;
                r.hit = m + 1;
                return r;
            }
        }
    }
    return r;
}

int blockTagColour(int tag) {
    for (int c = 1; c <= 6; ++c) {
        // Bands touch without overlapping: colour 1 holds 1001 to 1200, colour 2 holds 1201 to
        // 1400. Pass block tags only, since 1200 is also colour 2's machine tag yet reads as
        // colour 1 here.
        int lo = kMachineTagBase + kColourTagStep * (c - 1) + 1, hi = kMachineTagBase + kColourTagStep * c;
        if (tag >= lo && tag <= hi) return c;
    }
    return 0;
}

int machineTagFor(int colour) { return colour >= 1 && colour <= 6 ? kMachineTagBase + kColourTagStep * (colour - 1) : kNoTag; }

char colourLetter(int colour) {
    static constexpr char kLetters[] = {'R', 'B', 'P', 'G', 'H', 'Y'};
    return colour >= 1 && colour <= 6 ? kLetters[colour - 1] : '\0';
}

bool isTagSame(int blockTag, int machineTag, bool machineDouble, std::string_view machineName) {
    int c = blockTagColour(blockTag);
    if (c == 0) return false;
    if (!machineDouble) return machineTag == machineTagFor(c);
    // Both leading characters are read below, and indexing a string_view past its end is
    // undefined. A block tagged 1250 has colour 2 and letter B, so a name starting with RB or BR
    // accepts it, and the machine's tag plays no part.
    if (machineName.size() < 2) return false;
    char letter = colourLetter(c);
    return machineName[0] == letter || machineName[1] == letter;
}

int machineSide(int machine, std::span<const int> splitCounts) {
    // The first cumulative count that reaches the machine names its side: with {3, 5, 8, 10},
    // machine 4 is on side 2. An empty side repeats the count before it and is never chosen.
    for (size_t s = 0; s < 4 && s < splitCounts.size(); ++s)
        if (machine <= splitCounts[s]) return static_cast<int>(s) + 1;
    return 0;
}

CutPlan planCut(eng::Vec2 machine, eng::Size machineContent, eng::Vec2 sprite, int direction,
                float pitch, const SizeParams& size) {
    CutPlan c;
    eng::Vec2 reach = directionUnit(direction) * (pitch * size.standOff);
    c.front = machine - reach;
    c.beyond = machine + reach;
    c.approach = sprite.nearlyEquals(c.front, kRefundTolerance) ? 0.0f : 0.25f;
    c.cut = size.cutDuration;
    // The level test waits for both animations and a margin. A two-cell block that must first
    // approach gives 0.25 + 0.25 + 0.15 = 0.65 s; a three-cell block already in place gives 0.35 +
    // 0 + 0.15 = 0.5 s.
    c.levelTestDelay = c.cut + c.approach + 0.15f;
    float w = machineContent.width * 0.1f, h = machineContent.height * 0.1f;
    switch (direction) {
    case kUp: c.particleAt = {machine.x, machine.y - h}; c.particleAngle = 0; break;
    case kRight: c.particleAt = {machine.x - w, machine.y}; c.particleAngle = 90; break;
    case kDown:
        c.particleAt = {machine.x, machine.y + h};
        c.particleAngle = 180;
        c.setBar = true;
        c.barMidpoint = {0, 1};
        c.barRate = {0, 1};
        break;
    case kLeft:
        c.particleAt = {machine.x + w, machine.y};
        c.particleAngle = 270;
        c.setBar = true;
        c.barMidpoint = {1, 0};
        c.barRate = {1, 0};
        break;
    default: c.particleAt = machine; break;
    }
    return c;
}

int robotStep(int side, eng::Vec2 p, eng::Vec2 endMachine, eng::Vec2 startMachine, int current, int boxDiff) {
    if (side < 1 || side > 4) return current;
    // Side 1 walks the other way round the ring from the other three.
    int atEnd = side == 1 ? boxDiff : -boxDiff;
    // The two ends give opposite signs, which turns the robot round. With boxDiff 100, side 2 gets
    // -100 at its end machine and +100 at its start; anywhere between, the current step is kept.
    if (p.nearlyEquals(endMachine, kRobotTolerance)) return atEnd;
    if (p.nearlyEquals(startMachine, kRobotTolerance)) return -atEnd;
    return current;
}

eng::Vec2 robotTarget(int side, eng::Vec2 p, int step, float sx, bool flipped) {
    // The sign of the step carries the direction of travel. On side 1, x = 200 with step 100 and
    // sx 1.5 leads to 350, or to 50 when flipped; the vertical sides ignore the flip.
    float d = sx * static_cast<float>(step);
    switch (side) {
    case 1:
    case 3: return {flipped ? p.x - d : p.x + d, p.y};
    case 2: return {p.x, p.y - d};
    case 4: return {p.x, p.y + d};
    default: return p;
    }
}

int guardedMachine(eng::Vec2 robot, const eng::Vec2* machines, int count) {
    // Uses the same tolerance as robotStep, so both agree on when a robot is at a machine. If two
    // machines are in range, the lower number wins.
    for (int j = 0; j < count; ++j)
        if (machines[j].nearlyEquals(robot, kRobotTolerance)) return j + 1;
    return 0;
}

eng::Vec2 bumpParticlePoint(int direction, eng::Vec2 robot) {
    // Offsets point back against the slide, toward the arriving block; a downward slide uses the
    // robot's own position.
    switch (direction) {
    case kUp: return {robot.x, robot.y - 50};
    case kRight: return {robot.x - 25, robot.y};
    case kLeft: return {robot.x + 25, robot.y};
    default: return robot;
    }
}

LevelEnd levelEnd(int consumed, int totalBox, int totalMoves, bool completeOpened) {
    if (completeOpened) return LevelEnd::Continue;
    // Tested before the move count, so eating the last block with the last move completes the
    // level instead of running out of moves.
    if (consumed == totalBox) return LevelEnd::Complete;
    if (totalMoves == 0) return LevelEnd::OutOfMoves;
    return LevelEnd::Continue;
}

bool sweepParticlePoint(int side, eng::Vec2 probe, eng::Size cutter, float scale, bool flipped,
                        eng::Vec2* out) {
    // Half the scaled cutter size moves the point from the probe to a cutter edge. Flipping swaps
    // the signs for sides 2 and 4 only, and a bad side leaves the output untouched.
    float hw = 0.5f * cutter.width * scale, hh = 0.5f * cutter.height * scale;
    switch (side) {
    case 1: *out = {probe.x, probe.y - hh}; return true;
    case 2: *out = {flipped ? probe.x + hw : probe.x - hw, probe.y}; return true;
    case 3: *out = {probe.x, probe.y + hh}; return true;
    case 4: *out = {flipped ? probe.x - hw : probe.x + hw, probe.y}; return true;
    default: return false;
    }
}

}  // namespace rules
