// Decisions of the level outcome, the boosters and the in-level popups, kept as plain functions
// over counts, levels and tags so that tests call them directly; the play scene's member
// functions (level_complete, out_of_moves, boosters, popups, coin_flights) apply the results.
// Depends only on the engine's value types.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "app/node_tags.h"
#include "engine/geometry.h"

namespace outcome {

// --- z-orders of the play scene's popups (their tags are in app/node_tags.h) -----------------
// The video error answers a press on any other popup, so it is drawn above all of them
// (below only the shop, which never opens it in the play scene).
inline constexpr int kZLevelComplete = 14;
inline constexpr int kZOutOfMoves = 14;
inline constexpr int kZFreeCoins = 15;
inline constexpr int kZRateUs = 15;
inline constexpr int kZSettings = 15;
inline constexpr int kZVideoError = 16;
inline constexpr int kZShop = 20;

// The order in which an open popup is offered a touch: the first one open takes it. The video
// error comes first because it is opened over out of moves, free coins and level complete.
inline constexpr std::array<int, 6> kTouchOrder = {kTagVideoError, kTagFreeCoins, kTagOutOfMoves,
                                                   kTagRateUs,     kTagLevelComplete, kTagSettings};
// The popups that can ask for a rewarded video, in the order the poll looks at them.
inline constexpr std::array<int, 3> kVideoAskers = {kTagLevelComplete, kTagFreeCoins, kTagOutOfMoves};

// The first tag of `order` for which isOpen holds, or 0 when none is open.
int firstOpen(std::span<const int> order, const std::function<bool(int)>& isOpen);

// --- level complete ---------------------------------------------------------------------------
// Coins for completing displayed level L with r a uniform 32-bit number: 4..6 below 50, 7..9 from 50.
int levelRewardCoins(int level, uint32_t r);

enum class AfterLevel { Nothing, RateUs, Interstitial };
// What follows the level-complete popup of level L: the rate-us prompt on 5, 9 and 13 until it
// has been answered; an interstitial on even levels up to 14 and on every level from 15.
AfterLevel afterLevelComplete(int level, bool rateUsAnswered);
// Seconds between the popup opening and the rate-us prompt or the interstitial request.
float afterLevelDelay(AfterLevel what);

// --- coins ------------------------------------------------------------------------------------
// A stored counter (coins, level numbers, the background counter) after a gain: saturates at
// INT_MAX instead of wrapping, never below zero. Every stored counter goes up through this
// (NativeBridge::AddUserDefaultInt).
int addToCounter(int value, int gain);
// The balance after paying `price`, or nothing when it would go below zero (nothing is taken).
std::optional<int> spendCoins(int balance, int price);
// A coin label wider than this many units is shown at kNarrowLabelScale.
inline constexpr float kWideLabelWidth = 75.0f;
inline constexpr float kNarrowLabelScale = 0.85f;
inline bool labelTooWide(float width) { return width > kWideLabelWidth; }

inline constexpr int kMovePrice = 150;
inline constexpr int kGrantedMoves = 3;
inline constexpr int kFreeCoinReward = 100;
inline constexpr int kVideoBonusCoins = 100;

// --- boosters ---------------------------------------------------------------------------------
inline constexpr std::array<int, 2> kBoosterPrice = {100, 200};      // Jelly Bomb, Box Eater
inline constexpr std::array<int, 2> kBoosterUnlockLevel = {6, 10};
inline bool boosterUnlocked(int k, int level) { return level >= kBoosterUnlockLevel.at(k); }
// The label shown when a locked booster is tapped.
const char* boosterLockedText(int k);

enum class BoosterPress { Locked, TooFewCoins, Arm };
BoosterPress boosterPress(bool locked, int coins, int price);

// One step of the Box Eater's probe from a machine on `side`: sides 1 and 3 move along y, 2 and
// 4 along x, mirrored boards reverse the x direction. A zero vector for any other side.
eng::Vec2 eaterStep(int side, bool flipped, float pitchX, float pitchY);
// Each block number once, in order of first appearance.
std::vector<int> firstOccurrences(std::span<const int> numbers);

// --- coin flights -----------------------------------------------------------------------------
// Where a flight's coins scatter: x in [x0, x1], y in [y0, y1]; an earlier coin claims the
// cell of size (cellW, cellH) whose lower-left corner is its point.
struct ScatterArea {
    float x0, x1, y0, y1, cellW, cellH;
};
// True when p lies in (or on the edge of) the cell of any earlier coin.
bool scatterOverlaps(eng::Vec2 p, std::span<const eng::Vec2> earlier, float cellW, float cellH);
// Draws points from `unit` (uniform in [0, 1), x then y) until one is clear of every earlier
// coin. Unbounded on purpose: a point below every earlier coin is always clear.
eng::Vec2 scatterPoint(const ScatterArea& area, std::span<const eng::Vec2> earlier,
                       const std::function<float()>& unit);

// --- popups -----------------------------------------------------------------------------------
// "Close with d and f": the layer shrinks in d seconds, the dimmer fades in f, touches wait d.
struct CloseTiming {
    float shrink, fade;
};
inline constexpr CloseTiming kCloseSmall = {0.35f, 0.25f};  // video error, free coins, settings
inline constexpr CloseTiming kCloseRateUs = {0.2f, 0.1f};

enum class BackKey { CloseShop, ClosePopup, LeaveLevel };
struct BackKeyStep {
    BackKey action;
    int tag;           // the popup to close (ClosePopup, CloseShop)
    CloseTiming close;
    float keypadPause; // seconds until the back key answers again
};
// What the back key does with the given popups open.
BackKeyStep backKeyStep(const std::function<bool(int)>& isOpen);

// The rewarded-video poll: what to do with a request's outcome (status 0 none yet, 1 watched,
// 2 not completed) when the popup that asked for it is or is not still open.
enum class VideoPoll { Wait, Pay, Fail, Drop };
VideoPoll videoPoll(int status, bool askerOpen);

}  // namespace outcome
