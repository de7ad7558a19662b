// Engine time: integer ticks of 1/60000 s, so one 60 Hz frame is exactly 1000 ticks and
// every delay the game uses (multiples of 0.01 s) is a whole number of ticks. No drift.
#pragma once
#include <cmath>
#include <cstdint>

namespace eng {

using Ticks = int64_t;
inline constexpr Ticks kTicksPerSecond = 60000;
inline constexpr Ticks kTicksPerFrame = 1000;  // 1/60 s

// Seconds to ticks, rounded to the nearest tick (0.07 s -> 4200, 0.25 s -> 15000).
inline Ticks toTicks(double seconds) { return static_cast<Ticks>(std::llround(seconds * kTicksPerSecond)); }
inline double toSeconds(Ticks t) { return static_cast<double>(t) / kTicksPerSecond; }

}  // namespace eng
