// A PNG read back as 8-bit RGBA rows, top row first, for tests that measure what was drawn.
// Empty (w = h = 0) when the file is missing or not a PNG. Depends on libpng.
#pragma once
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct PngPixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

inline PngPixels readPngPixels(const std::string& path) {
    PngPixels p;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return p;
    img.format = PNG_FORMAT_RGBA;
    p.w = static_cast<int>(img.width);
    p.h = static_cast<int>(img.height);
    p.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, p.rgba.data(), 0, nullptr)) p = {};
    return p;
}
