// Pictures into textures without a whole decoded copy: an 8-bit RGB or RGBA PNG (every picture
// the game ships) is read a band of rows at a time straight into its texture, so loading a
// full-screen background costs its texture and one band. Other pictures go through SDL_image.
// Depends on libpng and SDL2.
#include <png.h>

#include <cstdio>
#include <vector>

#include "engine/png_errors.h"
#include "engine/sdl/sdl_impl.h"

namespace eng {
namespace {

constexpr int kBandRows = 64;

struct PngRead {
    PngError error;
    SDL_Texture* texture = nullptr;
    std::vector<png_byte> band;
    char refused[160] = "";  // why the file was not read at all (too many pixels)
};

bool nativeFormat(const SDL_RendererInfo& info, Uint32 format) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == format) return true;
    return false;
}

// The texture layout a picture with (or without) alpha gets, as SDL would pick it from the
// renderer's own layouts, and whether libpng must swap red and blue for it; 0 when none fits.
Uint32 streamFormat(SDL_Renderer* renderer, bool alpha, bool& swap) {
    SDL_RendererInfo info{};
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN || SDL_GetRendererInfo(renderer, &info) != 0) return 0;
    if (alpha) {
        // Bytes R, G, B, A as the file has them, or B, G, R, A.
        swap = !nativeFormat(info, SDL_PIXELFORMAT_ABGR8888);
        return !swap ? SDL_PIXELFORMAT_ABGR8888 : nativeFormat(info, SDL_PIXELFORMAT_ARGB8888) ? SDL_PIXELFORMAT_ARGB8888 : 0;
    }
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        Uint32 f = info.texture_formats[i];
        if (SDL_ISPIXELFORMAT_FOURCC(f) || SDL_ISPIXELFORMAT_ALPHA(f) || SDL_BYTESPERPIXEL(f) != 4) continue;
        if (f != SDL_PIXELFORMAT_RGB888 && f != SDL_PIXELFORMAT_BGR888) return 0;
        swap = f == SDL_PIXELFORMAT_RGB888;  // bytes B, G, R, X
        return f;
    }
    return 0;
}

// Reads the rows into the texture band by band. libpng reports a damaged file by jumping back
// here: everything the jump must not lose lives in `read`.
bool readRows(SDL_Renderer* renderer, png_structp png, png_infop info, PngRead* read, bool& streamed) {
    if (setjmp(read->error.jump)) return false;
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (pictureTooLarge(w, h, read->refused, sizeof read->refused)) return false;
    const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    const bool plain = depth == 8 && (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA) &&
                       png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && !png_get_valid(png, info, PNG_INFO_tRNS);
    bool swap = false;
    const Uint32 format = plain ? streamFormat(renderer, type == PNG_COLOR_TYPE_RGB_ALPHA, swap) : 0;
    if (!format || w == 0 || h == 0) return false;
    streamed = true;
    if (swap) png_set_bgr(png);
    if (type == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const int width = static_cast<int>(w), height = static_cast<int>(h), pitch = width * 4;
    read->texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!read->texture) return false;
    read->band.resize(static_cast<size_t>(pitch) * kBandRows);
    for (int y = 0; y < height; y += kBandRows) {
        SDL_Rect rows{0, y, width, std::min(kBandRows, height - y)};
        for (int r = 0; r < rows.h; ++r) png_read_row(png, &read->band[static_cast<size_t>(r) * pitch], nullptr);
        if (SDL_UpdateTexture(read->texture, &rows, read->band.data(), pitch) != 0) return false;
    }
    return true;
}

}  // namespace

SDL_Texture* SdlBackend::Impl::loadPicture(const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char sig[8];
        bool png = std::fread(sig, 1, 8, f) == 8 && png_sig_cmp(sig, 0, 8) == 0;
        PngRead read;
        png_structp p = png ? pngReader(read.error) : nullptr;
        png_infop info = p ? png_create_info_struct(p) : nullptr;
        bool streamed = false, ok = false;
        if (info) {
            png_init_io(p, f);
            png_set_sig_bytes(p, 8);
            ok = readRows(renderer, p, info, &read, streamed);
        }
        if (p) png_destroy_read_struct(&p, info ? &info : nullptr, nullptr);
        std::fclose(f);
        if (read.refused[0]) {
            SDL_SetError("%s", read.refused);
            return nullptr;
        }
        if (streamed) {
            if (ok) {
                SDL_SetTextureBlendMode(read.texture, SDL_BLENDMODE_BLEND);
                return read.texture;
            }
            if (read.texture) SDL_DestroyTexture(read.texture);
            if (read.error.message[0]) SDL_SetError("damaged PNG: %s", read.error.message);
            return nullptr;
        }
        if (read.error.message[0]) {  // damaged before its header was read
            SDL_SetError("damaged PNG: %s", read.error.message);
            return nullptr;
        }
    }
    SDL_Texture* t = IMG_LoadTexture(renderer, path.c_str());
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

}  // namespace eng
