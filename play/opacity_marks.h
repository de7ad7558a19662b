// The play scene keeps some state in the opacity of its pictures: an opacity one below full
// looks the same on screen but reads differently. Each meaning has its own name here; several
// share a value, and the values never change (the rules and saved replays compare them exactly).
// Depends on nothing.
#pragma once
#include <cstdint>

namespace opacity {

// A block's picture: free to pick, held by chains, or cut away by a machine or a booster.
inline constexpr uint8_t kFreeBlock = 255;
inline constexpr uint8_t kChainedBlock = 254;
inline constexpr uint8_t kConsumedBlock = 0;

// A block's collision dummy: a Box Eater sweep marks the blocks it has eaten so none is eaten
// twice.
inline constexpr uint8_t kUneatenDummy = 255;
inline constexpr uint8_t kEatenDummy = 254;

// A booster button: locked until its level, then open.
inline constexpr uint8_t kLockedBooster = 254;
inline constexpr uint8_t kOpenBooster = 255;

// The first booster's info bubble: an armed booster (bought, waiting for its tap) or none.
inline constexpr uint8_t kArmedBooster = 254;
inline constexpr uint8_t kIdleBooster = 255;

// The level-1 hand: on its first step, or on its second.
inline constexpr uint8_t kHandFirstStep = 255;
inline constexpr uint8_t kHandSecondStep = 254;

}  // namespace opacity
