// The play rules as plain decisions: the slide scan, stop distances, slide timing and refunds,
// colour matching at machines, robot pacing and bumps, and the level-end test. Values in, values
// out; no sprites, no allocation. Play_Area_Demo gathers rectangles and positions from its
// sprites, calls these, and animates what they decide (sliding.cpp, machines.cpp, robots.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/geometry.h"
#include "play/board_limits.h"
#include "play/opacity_marks.h"

namespace rules {

constexpr int kScanSteps = 14;         // cells a dummy walks before giving up
constexpr float kSwipeDistance = 10;   // finger travel along the axis that fires a swipe
constexpr float kRefundTolerance = 10; // a block "has not moved" within this, per axis
constexpr float kRobotTolerance = 25;  // a robot "stands at" a machine within this, per axis
constexpr int kNoTag = -1;             // the engine's tag of an untagged node

// Slide directions: 1 up (+y), 2 right (+x), 3 down (-y), 4 left (-x). 0 = none.
enum Direction : int { kNoDirection = 0, kUp = 1, kRight = 2, kDown = 3, kLeft = 4 };
// Block axes: 1 vertical, 2 horizontal.
enum Axis : int { kVertical = 1, kHorizontal = 2 };

eng::Vec2 directionUnit(int direction);  // (0,0) for anything but 1..4
inline bool isVerticalDirection(int d) { return d == kUp || d == kDown; }

// --- picking and swiping ---------------------------------------------------------------------

// Direction fired by a finger at `touch` that went down at `start` on a block of `axis`;
// 0 while the travel along the axis is below 10 units, across the axis, or for a bad axis code.
int swipeDirection(int axis, eng::Vec2 start, eng::Vec2 touch);

// The block a touch picks: the lowest-numbered (1-based) whose box contains the point, whose
// opacity is exactly 255 (free) and whose sprite runs no action (a block being cut is not
// pickable). 0 when none.
struct PickCandidate {
    eng::Rect box;
    uint8_t opacity = 0;
    bool busy = false;
};
int pickBlock(const PickCandidate* blocks, int count, eng::Vec2 point);

// On the guided first level only one block may be picked at each hint step; 0 = none.
int guidedBlock(int hintState);

// --- sizes, pitch, distances -----------------------------------------------------------------

struct SizeParams {
    int frontOffset = 0;      // centre to the centre of the front cell, whole units
    float cutDuration = 0.25f;
    float standOff = 1.0f;    // cells between the block's centre and a machine's when resting
};
SizeParams sizeParams(int length, float squareScale);  // lengths other than 2, 3 count as 1

// The design ratios of a screen: sx = w / (640 portrait, 1136 landscape), sy = h / (1136, 640).
float designRatioX(eng::Size screen);
float designRatioY(eng::Size screen);
// One cell along the axis of `direction`, in scene units, for a screen of `screen` points.
float slidePitch(int direction, eng::Size screen, int boxDiff);

// Cells between the centres of a hit block and a moving block resting against it; 0 for codes
// out of range. `axisArg` is 2 when the moving block is horizontal, else 1.
float boxDifference(int hitLength, int hitAxis, int movingLength, int axisArg);

// Duration of a block or wall stop whose centres lie `dist` apart.
float slideDuration(float dist, int boxDiff);

// The dummy's resting point against a hit block whose centre is `hit`: only the coordinate of
// the axis of motion changes.
eng::Vec2 blockStopPoint(eng::Vec2 dummy, eng::Vec2 hit, int direction, float pitch, float cells);
// The resting point in front of a machine (both coordinates follow the machine).
eng::Vec2 machineFrontPoint(eng::Vec2 machine, int direction, float pitch, float standOff);
// A move is refunded when the block ends where it started.
inline bool isRefund(eng::Vec2 end, eng::Vec2 start) { return end.nearlyEquals(start, kRefundTolerance); }

// --- the slide scan --------------------------------------------------------------------------

// Everything a scan looks at, as plain rectangles in board space; object k at index k - 1.
struct ScanBoard {
    int blockCount = 0;
    std::array<eng::Rect, kMaxObjects> blockBox{};
    std::array<bool, kMaxObjects> blockBusy{};  // running an action: invisible to the scan
    bool robotsInScan = false;
    int robotCount = 0;
    std::array<eng::Rect, kMaxObjects> robotBox{};
    int machineCount = 0;
    std::array<eng::Rect, kMaxObjects> machineBox{};
};

// The moving block's collision dummy: where it rests and its box relative to that point.
struct ScanProbe {
    eng::Vec2 start;       // the dummy's position before the swipe
    eng::Vec2 boxOffset;   // box origin minus position
    eng::Size boxSize;
    int direction = 0;
    int frontOffset = 0;
    float pitch = 0;
    eng::Rect boxAt(eng::Vec2 p) const { return {p.x + boxOffset.x, p.y + boxOffset.y, boxSize.width, boxSize.height}; }
};

enum class ScanOutcome { Nothing, Block, Robot, Machine };

struct ScanResult {
    ScanOutcome outcome = ScanOutcome::Nothing;
    int hit = 0;          // 1-based number of the block, robot or machine met
    int steps = 0;        // pitches walked from the front point when it was met
    eng::Vec2 front;      // start moved to the block's front cell
    eng::Vec2 dummyAt;    // where the dummy stood when it met it (front when nothing)
};

// Walks the dummy from the block's front cell one pitch at a time, up to 14 times, testing
// blocks, then robots (when in the scan), then machines; the first thing met decides.
ScanResult scanSlide(const ScanBoard& board, const ScanProbe& probe);

// --- colour matching and machines ------------------------------------------------------------

int blockTagColour(int tag);     // colour 1..6 whose block band holds the tag, else 0
// Tag of a one-colour machine of colour c, 1000 + 200 (c - 1); the first block of that colour is
// tagged one above it. kNoTag outside 1..6.
int machineTagFor(int colour);
char colourLetter(int colour);   // 'R','B','P','G','H','Y'; 0 outside 1..6
// A machine accepts a block: a one-colour machine by its tag, a two-colour one by its name.
bool isTagSame(int blockTag, int machineTag, bool machineDouble, std::string_view machineName);
// Board side 1..4 of machine m (1-based) from the cumulative counts of the four sides; 0 when
// m lies beyond the last count or the list is short.
int machineSide(int machine, std::span<const int> splitCounts);

// What a consumption does with its geometry.
struct CutPlan {
    eng::Vec2 front, beyond;   // resting place against the machine and the point past it
    float approach = 0;        // 0 when the block already rests in front (within 10)
    float cut = 0;             // cut duration
    float levelTestDelay = 0;  // cut + approach + 0.15
    bool setBar = false;       // down and left re-anchor the bar so the machine end goes first
    eng::Vec2 barMidpoint, barRate;
    eng::Vec2 particleAt;      // one tenth of the machine's content size toward the board
    float particleAngle = 0;
};
CutPlan planCut(eng::Vec2 machine, eng::Size machineContent, eng::Vec2 sprite, int direction,
                float pitch, const SizeParams& size);

// The last key breaks the last chain: the chained block is freed only if it is still locked.
inline bool keyFreesBlock(int keysCollected, int chainCount, uint8_t chainedOpacity) {
    return keysCollected == chainCount && chainedOpacity == opacity::kChainedBlock;
}

// --- robots ----------------------------------------------------------------------------------

// The side's step after robot at `p` is seen at its end or start machine (end tested first).
int robotStep(int side, eng::Vec2 p, eng::Vec2 endMachine, eng::Vec2 startMachine, int current, int boxDiff);
// Where the robot walks next from `p` with its side's step.
eng::Vec2 robotTarget(int side, eng::Vec2 p, int step, float sx, bool flipped);
// The first machine (1-based) a robot at `robot` stands at, within 25; 0 between machines.
int guardedMachine(eng::Vec2 robot, const eng::Vec2* machines, int count);
// Where the bump's particles start, from the robot and the slide direction.
eng::Vec2 bumpParticlePoint(int direction, eng::Vec2 robot);

// --- frame update and level end --------------------------------------------------------------

enum class LevelEnd { Continue, Complete, OutOfMoves };
// `completeOpened`: this scene already opened its level-complete popup; it never opens another.
LevelEnd levelEnd(int consumed, int totalBox, int totalMoves, bool completeOpened);

// Where the Box Eater's particles burst, from the probe P, the cutter's content size and scale;
// false for a side outside 1..4.
bool sweepParticlePoint(int side, eng::Vec2 probe, eng::Size cutter, float scale, bool flipped,
                        eng::Vec2* out);

// A parking point far off the board: 9000 + r mod 1000 on each axis.
inline eng::Vec2 farPoint(uint32_t r1, uint32_t r2) {
    return {9000.0f + static_cast<float>(r1 % 1000u), 9000.0f + static_cast<float>(r2 % 1000u)};
}

}  // namespace rules
