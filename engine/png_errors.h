// libpng's error hooks for the engine's two PNG readers (picture sizes in media.cpp, desktop
// textures in sdl/sdl_picture.cpp): libpng reports a fault by jumping back to the reader's
// setjmp with the message kept; and the size cap both readers apply. Depends on libpng.
#pragma once
#include <png.h>

#include "engine/picture_limits.h"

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

// A read struct whose faults land in `err`; null when out of memory.
inline png_structp pngReader(PngError& err) {
    return png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, pngOnError, pngOnWarning);
}

}  // namespace eng
