// Picture sizes and font metrics from the real files, the same for every backend: PNG sizes
// from the header (libpng where a header needs a closer look; the web build, whose pictures are
// lossless WebP that the browser decodes, has no libpng), text advances and line heights from
// the TrueType font (FreeType).
// Both are cached per full path; a file changed on disk is read again (looked at once per frame).
#include <fcntl.h>
#if QUILLOR_LIBPNG
#include <png.h>
#endif
#include <unistd.h>
#include <zlib.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/node.h"
#if QUILLOR_LIBPNG
#include "engine/png_errors.h"
#endif
#include "engine/picture_limits.h"

namespace eng {

namespace {

// Identity of a file's contents as far as the cache cares: changed size or time means re-read.
using Stamp = FileStamp;

// The full path of a media file and its stamp, from one look (the search-path walk's); "" when
// it is nowhere.
std::string mediaPath(const std::string& name, Stamp& stamp) {
    if (!Engine::exists()) return stampOfFile(name, stamp) ? name : std::string();
    return Engine::current().files().fullPathForFilename(name, &stamp);
}

// When a file was last looked at: within one frame of one engine a file is taken as it was at
// the first look (a stat and a search-path walk per measured label were half a swipe's cost).
struct Look {
    uint64_t engine = 0;  // 0: no engine, never fresh
    uint64_t frame = 0;
    bool operator==(const Look&) const = default;
};

Look lookNow() {
    if (!Engine::exists()) return {};
    Engine& e = Engine::current();
    return {e.serial(), e.director().getFrameCount()};
}

// A file name's full path as found at its last look.
struct Found {
    std::string path;
    Look look;
};

// The path found for `name` earlier in this frame, or null.
const std::string* foundThisFrame(const std::map<std::string, Found>& found, const std::string& name, Look now) {
    if (now.engine == 0) return nullptr;
    auto it = found.find(name);
    return it != found.end() && it->second.look == now ? &it->second.path : nullptr;
}

// One log line per name and problem in a context, not one per frame.
void reportOnce(const char* tag, const std::string& name, const std::string& what) {
    if (!Engine::exists() || Engine::current().firstReport(std::string(tag) + '\n' + name + '\n' + what))
        logPrint(LogPriority::Warn, tag, "%s: %s", name.c_str(), what.c_str());
}

// ---- pictures ---------------------------------------------------------------------------------

// Reads only the signature and the header chunk.
uint32_t bigEndian(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Every PNG's first eight bytes.
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The size of a PNG that is whole as far as its header and end show: the signature, a header
// chunk whose check sum and values are right, and the end chunk last. Two small reads instead of
// a buffered stream and a decoder: a board looks at dozens of pictures on its first set-up. False
// when anything differs; the decoder then looks and names the fault.
// `bytes` is the file's size as its lookup saw it (a file changed since then reads short or
// ends wrong, and the full read looks again).
bool quickPngSize(const std::string& path, int64_t bytes, Size& out) {
    if (bytes < 45) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char head[33], tail[12];
    bool read = false;
    if (bytes <= 4096) {
        // Half the board's pictures fit in a page: read whole, in one call instead of two.
        unsigned char whole[4097];
        read = ::pread(fd, whole, sizeof whole, 0) == bytes;
        if (read) {
            std::memcpy(head, whole, sizeof head);
            std::memcpy(tail, whole + bytes - 12, sizeof tail);
        }
    } else {
        read = ::pread(fd, head, sizeof head, 0) == 33 && ::pread(fd, tail, sizeof tail, bytes - 12) == 12;
    }
    ::close(fd);
    if (!read || std::memcmp(head, kPngSignature, 8) != 0 || bigEndian(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    if (crc32(crc32(0, nullptr, 0), head + 12, 17) != bigEndian(head + 29)) return false;
    static const unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    if (std::memcmp(tail, kEnd, 12) != 0) return false;
    const uint32_t width = bigEndian(head + 16), height = bigEndian(head + 20);
    const int depth = head[24], type = head[25];
    // What the decoder takes (the depths each colour type allows) and the game's size limit; a
    // picture too large is left to the full read, which says so.
    const bool depthOk = type == 0   ? depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16
                         : type == 3 ? depth == 1 || depth == 2 || depth == 4 || depth == 8
                         : type == 2 || type == 4 || type == 6 ? depth == 8 || depth == 16
                                                               : false;
    if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide || !depthOk ||
        head[26] != 0 || head[27] != 0 || head[28] > 1)
        return false;
    out = Size(static_cast<float>(width), static_cast<float>(height));
    return true;
}

bool readPngSize(const std::string& path, int64_t bytes, Size& out, std::string& why) {
    if (quickPngSize(path, bytes, out)) return true;
#if QUILLOR_LIBPNG
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = "cannot open";
        return false;
    }
    unsigned char sig[8];
    if (std::fread(sig, 1, 8, f) != 8 || std::memcmp(sig, kPngSignature, 8) != 0) {
        std::fclose(f);
        why = "not a PNG file";
        return false;
    }
    PngError err;
    png_structp png = pngReader(err);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
        std::fclose(f);
        why = "out of memory";
        return false;
    }
    if (setjmp(err.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        why = std::string("damaged PNG: ") + err.message;
        return false;
    }
    png_init_io(png, f);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    char tooLarge[160];
    if (pictureTooLarge(w, h, tooLarge, sizeof tooLarge)) {
        std::fclose(f);
        why = tooLarge;
        return false;
    }
    out = Size(static_cast<float>(w), static_cast<float>(h));
    // A file cut short still has its header; a whole one ends with the IEND chunk. Checking that
    // costs one seek, where decoding the picture would cost the whole file.
    static const unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    unsigned char tail[12];
    const bool whole = std::fseek(f, -12, SEEK_END) == 0 && std::fread(tail, 1, 12, f) == 12 &&
                       std::memcmp(tail, kEnd, 12) == 0;
    std::fclose(f);
    if (!whole) {
        why = "damaged PNG: cut short (no end chunk)";
        return false;
    }
    return true;
#else
    // The browser build draws only the WebP pictures the page decodes; a PNG gets its size from
    // a whole header alone.
    why = "not a whole PNG (its header or end chunk is wrong)";
    return false;
#endif
}

// The size of a lossless WebP (the web build's pictures, which the browser decodes): the RIFF
// header, the one VP8L chunk filling the file, and the chunk's signature byte and sizes.
bool readWebpSize(const std::string& path, int64_t bytes, Size& out, std::string& why) {
    unsigned char head[25];
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot open";
        return false;
    }
    const bool read = ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head);
    ::close(fd);
    auto little = [&](int at) {
        return static_cast<uint32_t>(head[at]) | static_cast<uint32_t>(head[at + 1]) << 8 |
               static_cast<uint32_t>(head[at + 2]) << 16 | static_cast<uint32_t>(head[at + 3]) << 24;
    };
    if (!read) {
        why = "damaged WebP: cut short";
        return false;
    }
    if (std::memcmp(head + 12, "VP8L", 4) != 0) {
        why = "WebP other than lossless (VP8L) is not taken";
        return false;
    }
    if (little(4) + 8 != bytes || little(16) + 20 + (little(16) & 1) != bytes) {
        why = "damaged WebP: its sizes and the file's (" + std::to_string(bytes) + " bytes) differ";
        return false;
    }
    const uint32_t bits = little(21);
    if (head[20] != 0x2f || bits >> 29 != 0) {
        why = "damaged WebP: not a VP8L header";
        return false;
    }
    const uint32_t w = (bits & 0x3fff) + 1, h = (bits >> 14 & 0x3fff) + 1;
    char tooLarge[160];
    if (pictureTooLarge(w, h, tooLarge, sizeof tooLarge)) {
        why = tooLarge;
        return false;
    }
    out = Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

// A PNG, or in the web build a lossless WebP, told apart by their first bytes.
bool readPictureSize(const std::string& path, int64_t bytes, Size& out, std::string& why) {
    unsigned char magic[12] = {};
    const int fd = bytes >= 12 ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    const bool riff = fd >= 0 && ::pread(fd, magic, 12, 0) == 12 && std::memcmp(magic, "RIFF", 4) == 0 &&
                      std::memcmp(magic + 8, "WEBP", 4) == 0;
    if (fd >= 0) ::close(fd);
    return riff ? readWebpSize(path, bytes, out, why) : readPngSize(path, bytes, out, why);
}

struct PictureEntry {
    Stamp stamp;
    Size size;
    bool ok = false;
};

// ---- fonts ------------------------------------------------------------------------------------

struct FontFace {
    FT_Face face = nullptr;
    Stamp stamp;
    std::unordered_map<uint32_t, int64_t> advance;  // code point -> advance in font units
    ~FontFace() {
        if (face) FT_Done_Face(face);
    }
};

}  // namespace

// Font faces, picture sizes and where each name was found, for one engine context.
struct MediaCache {
    std::mutex mutex;
    FT_Library library = nullptr;
    std::map<std::string, std::unique_ptr<FontFace>> faces;
    std::map<std::string, PictureEntry> pictures;
    std::map<std::string, Found> foundFonts, foundPictures;  // by the names asked for
    MediaCache() { FT_Init_FreeType(&library); }
    ~MediaCache() {
        faces.clear();
        if (library) FT_Done_FreeType(library);
    }
};

MediaCache* newMediaCache() { return new MediaCache(); }
void deleteMediaCache(MediaCache* c) { delete c; }

namespace {

// The current context's cache; with no context (a measurement made before any engine exists)
// a process-wide one, which the next measurement without a context reuses.
MediaCache& cache() {
    if (Engine::exists()) return Engine::current().mediaCache();
    static MediaCache noContext;
    return noContext;
}

// The face for a font file name, loaded on first use; null (logged once) when unusable.
FontFace* faceFor(MediaCache& c, const std::string& fontFile) {
    const Look now = lookNow();
    if (const std::string* known = foundThisFrame(c.foundFonts, fontFile, now)) {
        auto it = c.faces.find(*known);
        if (it != c.faces.end()) return it->second.get();
    }
    c.foundFonts.erase(fontFile);
    Stamp stamp;
    const std::string path = mediaPath(fontFile, stamp);
    if (path.empty()) {
        reportOnce("font", fontFile, "font file not found");
        return nullptr;
    }
    auto it = c.faces.find(path);
    if (it != c.faces.end() && it->second->stamp == stamp) {
        c.foundFonts[fontFile] = {path, now};
        return it->second.get();
    }
    if (it != c.faces.end()) c.faces.erase(it);
    auto face = std::make_unique<FontFace>();
    face->stamp = stamp;
    if (!c.library || FT_New_Face(c.library, path.c_str(), 0, &face->face) != 0 || face->face->units_per_EM == 0) {
        face->face = nullptr;
        reportOnce("font", fontFile, "not a usable TrueType font");
        return nullptr;
    }
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    FontFace* raw = face.get();
    c.faces[path] = std::move(face);
    c.foundFonts[fontFile] = {path, now};
    return raw;
}

// Decodes one UTF-8 sequence; a broken one yields U+FFFD and skips one byte.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = byte(i + static_cast<size_t>(k));
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

int64_t advanceUnits(FontFace& f, uint32_t cp, FT_UInt& glyph) {
    glyph = FT_Get_Char_Index(f.face, cp);
    auto it = f.advance.find(cp);
    if (it != f.advance.end()) return it->second;
    // From the metrics table, without loading the glyph's outline: unscaled and unhinted, the
    // same number (tests/engine_io_media_test.cpp holds the two against each other).
    FT_Fixed adv = 0;
    if (FT_Get_Advance(f.face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, &adv) != 0) adv = 0;
    f.advance[cp] = adv;
    return adv;
}

}  // namespace

Size pictureSize(const std::string& file, bool* ok) {
    MediaCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    const Look now = lookNow();
    if (const std::string* known = foundThisFrame(c.foundPictures, file, now)) {
        const PictureEntry& e = c.pictures[*known];
        if (ok) *ok = e.ok;
        return e.size;
    }
    c.foundPictures.erase(file);
    Stamp stamp;
    const std::string path = mediaPath(file, stamp);
    if (path.empty()) {
        reportOnce("picture", file, "picture file not found");
        if (ok) *ok = false;
        return {};
    }
    c.foundPictures[file] = {path, now};
    PictureEntry& e = c.pictures[path];
    if (!(e.stamp == stamp)) {
        std::string why;
        e.stamp = stamp;
        e.ok = readPictureSize(path, stamp.bytes, e.size, why);
        if (!e.ok) {
            e.size = {};
            reportOnce("picture", file, why);
        }
    }
    if (ok) *ok = e.ok;
    return e.size;
}

// Unhinted advances in font units, scaled once at the end: the width does not depend on the
// rasteriser's rounding, so it is the same in every backend and at every size.
float textWidth(const std::string& fontFile, float fontSize, const std::string& line) {
    MediaCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    FontFace* f = faceFor(c, fontFile);
    if (!f) return 0;
    bool kerning = FT_HAS_KERNING(f->face);
    int64_t widest = 0, width = 0;
    FT_UInt previous = 0;
    for (size_t i = 0; i < line.size();) {
        uint32_t cp = nextCodePoint(line, i);
        if (cp == '\n') {
            widest = std::max(widest, width);
            width = 0;
            previous = 0;
            continue;
        }
        if (cp < 0x20) continue;
        FT_UInt glyph = 0;
        width += advanceUnits(*f, cp, glyph);
        if (kerning && previous && glyph) {
            FT_Vector k{};
            if (FT_Get_Kerning(f->face, previous, glyph, FT_KERNING_UNSCALED, &k) == 0) width += k.x;
        }
        previous = glyph;
    }
    widest = std::max(widest, width);
    return static_cast<float>(static_cast<double>(widest) * fontSize / f->face->units_per_EM);
}

float lineHeight(const std::string& fontFile, float fontSize) {
    MediaCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    FontFace* f = faceFor(c, fontFile);
    if (!f) return 0;
    return static_cast<float>(static_cast<double>(f->face->height) * fontSize / f->face->units_per_EM);
}

}  // namespace eng
