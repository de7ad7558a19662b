// The size cap every picture reader applies (PNG and WebP headers, the desktop's decoder).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace eng {

// The most pixels a picture may have on each side: a bigger one would cost hundreds of MB
// decoded (the game's own pictures are at most 1136 high). Refused before any pixel is read.
inline constexpr uint32_t kMaxPictureSide = 4096;

// Writes why a picture of w x h pixels is refused into `why` (at least 100 chars); false when
// it is not.
inline bool pictureTooLarge(uint32_t w, uint32_t h, char* why, size_t n) {
    if (w <= kMaxPictureSide && h <= kMaxPictureSide) return false;
    std::snprintf(why, n, "picture too large: %u x %u pixels (at most %u x %u)", static_cast<unsigned>(w),
                  static_cast<unsigned>(h), static_cast<unsigned>(kMaxPictureSide), static_cast<unsigned>(kMaxPictureSide));
    return true;
}

}  // namespace eng
