// libpng's error hooks for the engine's two PNG readers (picture sizes in media.cpp, desktop
// textures in sdl/sdl_picture.cpp): libpng reports a fault by jumping back to the reader's
// setjmp with the message kept; and the size cap both readers apply. Depends on libpng.
#pragma once
#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace eng {

struct PngError {
    std::jmp_buf jump;
    char message[200] = "";
};

inline void pngOnError(png_structp png, png_const_charp msg) {
    auto* err = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(err->message, sizeof err->message, "%s", msg);
    std::longjmp(err->jump, 1);
}

inline void pngOnWarning(png_structp, png_const_charp) {}

// The most pixels a picture may have on each side: a bigger one would cost hundreds of MB
// decoded (the game's own pictures are at most 1136 high). Refused before any pixel is read.
inline constexpr png_uint_32 kMaxPictureSide = 4096;

// Writes why a picture of w x h pixels is refused into `why` (at least 100 chars); false when
// it is not.
inline bool pictureTooLarge(png_uint_32 w, png_uint_32 h, char* why, size_t n) {
    if (w <= kMaxPictureSide && h <= kMaxPictureSide) return false;
    std::snprintf(why, n, "picture too large: %u x %u pixels (at most %u x %u)", static_cast<unsigned>(w),
                  static_cast<unsigned>(h), static_cast<unsigned>(kMaxPictureSide), static_cast<unsigned>(kMaxPictureSide));
    return true;
}

// A read struct whose faults land in `err`; null when out of memory.
inline png_structp pngReader(PngError& err) {
    return png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, pngOnError, pngOnWarning);
}

}  // namespace eng
