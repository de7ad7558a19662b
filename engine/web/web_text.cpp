// Texts through FreeType with the hinting, kerning, outline stroke and line spacing the
// desktop's font renderer uses, so a label looks the same in the browser as in the window.
#include "engine/web/web_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/device.h"
#include "engine/engine.h"

namespace eng {

// Sizes are rounded to whole pixels here, so two scales that round alike give equal styles.
TextStyle textStyleOf(const Label& label, float pixelsPerUnit) {
    TextStyle s;
    Color3B c = label.getColor();
    s.text = label.getString();
    s.font = Engine::exists() ? Engine::current().files().fullPathForFilename(label.getFontFile()) : label.getFontFile();
    // A size of 24 at 1.5 pixels per unit gives 36; one that rounds to 0 is raised to 1.
    s.pointSize = std::clamp(static_cast<int>(std::lround(label.getFontSize() * pixelsPerUnit)), 1, 512);
    // 0 means no outline further on, so a thin one that would round away, such as 0.3 pixels, is
    // kept at 1.
    s.outline = label.getOutlineWidth() > 0
                    ? std::max(1, static_cast<int>(std::lround(label.getOutlineWidth() * pixelsPerUnit)))
                    : 0;
    // The fill's colour comes from `getColor()`, but its opacity from the text colour.
    s.fill = {c.r, c.g, c.b, label.getTextColor().a};
    s.outlineColor = label.getOutlineColor();
    s.align = label.getAlignment();
    return s;
}

namespace {

// Rounds FreeType's 26.6 fixed point (64 units to a pixel) up to whole pixels: 64 gives 1, 65
// gives 2.
constexpr long ceil26(long v) { return (v + 63) >> 6; }

// Owns one FreeType face set to one size; the metrics are in whole pixels.
struct Face {
    FT_Face face = nullptr;
    int ascent = 0, lineSkip = 0;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

// The library must outlive the faces made from it; it is not released here, so it still exists
// when the map destroys them.
struct Fonts {
    FT_Library library = nullptr;
    FT_Stroker stroker = nullptr;
    std::map<std::string, std::unique_ptr<Face>> faces;  // by path and size; null: unusable
    Fonts() {
        FT_Init_FreeType(&library);
        if (library) FT_Stroker_New(library, &stroker);
    }
    // A failure is cached as null too, so a bad font is tried and logged once per path and size.
    // The newline in the key keeps path and size from running together.
    Face* face(const std::string& path, int size) {
        std::string key = path + '\n' + std::to_string(size);
        auto it = faces.find(key);
        if (it != faces.end()) return it->second.get();
        auto f = std::make_unique<Face>();
        FT_Error err = library ? FT_New_Face(library, path.c_str(), 0, &f->face) : 1;
        // Sizes are in 1/64 point, and a resolution of 0 means 72 dpi, where a point is a pixel.
        if (!err) err = FT_Set_Char_Size(f->face, 0, size * 64, 0, 0);
        if (err) {
            logPrint(LogPriority::Warn, "web", "%s: font not usable (FreeType error %d)", path.c_str(), err);
            f.reset();
        } else {
            // The scale takes font units to 26.6 pixels: in a 2048-unit font at size 32 it is 1.0,
            // so an ascender of 1900 becomes 1900/64, rounded up to 30.
            FT_Fixed scale = f->face->size->metrics.y_scale;
            f->ascent = static_cast<int>(ceil26(FT_MulFix(f->face->ascender, scale)));
            f->lineSkip = static_cast<int>(ceil26(FT_MulFix(f->face->height, scale)));
        }
        return (faces[key] = std::move(f)).get();
    }
};

Fonts& fonts() {
    static Fonts f;
    return f;
}

// Source-over of one coverage pixel onto a straight-alpha canvas, as a blended blit does.
void blend(uint8_t* dst, Color4B color, uint8_t coverage) {
    float sa = coverage / 255.0f * (color.a / 255.0f);
    if (sa <= 0) return;
    float da = dst[3] / 255.0f;
    // Two half-covered layers (128 over 128) give an alpha of 192. The colour is mixed without
    // dividing by this alpha, so a transparent pixel's colour still counts; `renderText` sets it
    // beforehand.
    float out = sa + da * (1 - sa);
    const uint8_t src[3] = {color.r, color.g, color.b};
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>(std::lround((src[c] * sa + dst[c] * (1 - sa))));
    dst[3] = static_cast<uint8_t>(std::lround(out * 255));
}

// Pixels outside the canvas are dropped, so a glyph reaching past its advance or line cannot write
// out of bounds.
void stamp(Picture& canvas, const FT_Bitmap& bitmap, int left, int top, Color4B color) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        int y = top + static_cast<int>(row);
        if (y < 0 || y >= canvas.height) continue;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            int x = left + static_cast<int>(col);
            if (x < 0 || x >= canvas.width) continue;
            // Rows are `pitch` bytes apart, which can differ from the width.
            uint8_t cover = bitmap.buffer[static_cast<long>(row) * bitmap.pitch + col];
            if (cover) blend(&canvas.rgba[(static_cast<size_t>(y) * canvas.width + x) * 4], color, cover);
        }
    }
}

// The pen advance of a line in pixels, kerning included.
int lineWidth(FT_Face face, const std::u32string& line) {
    // Summed in 26.6 and rounded once at the end, so fractions do not add up glyph by glyph.
    // Kerning, load flags and skipped glyphs must match `drawLine`, or alignment and canvas width
    // go wrong.
    long pen = 0;
    FT_UInt previous = 0;
    for (char32_t c : line) {
        FT_UInt glyph = FT_Get_Char_Index(face, c);
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector k;
            if (!FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &k)) pen += k.x;
        }
        if (!FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT)) pen += face->glyph->advance.x;
        previous = glyph;
    }
    return static_cast<int>(ceil26(pen));
}

// Draws a line with its pen starting at `x` and its baseline at `baseline`; with a stroke
// radius, the stroked outline of each glyph instead of its fill.
void drawLine(Picture& canvas, FT_Face face, FT_Stroker stroker, int outline, const std::u32string& line, int x,
              int baseline, Color4B color) {
    long pen = static_cast<long>(x) * 64;
    FT_UInt previous = 0;
    // The radius is in 1/64 pixel and applies to both sides of the contour, so the glyph grows by
    // `outline` pixels all round.
    if (outline > 0) FT_Stroker_Set(stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    for (char32_t c : line) {
        FT_UInt index = FT_Get_Char_Index(face, c);
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector k;
            if (!FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k)) pen += k.x;
        }
        // Set before a failed load can skip the glyph, so the next kerning pair is the one
        // `lineWidth` measured.
        previous = index;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT)) continue;
        long advance = face->glyph->advance.x;
        FT_Glyph glyph = nullptr;
        if (!FT_Get_Glyph(face->glyph, &glyph)) {
            // The last argument frees the glyph being replaced, here and in the bitmap conversion,
            // so the single `FT_Done_Glyph` below is right whether or not either succeeds.
            if (outline > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Glyph_Stroke(&glyph, stroker, 1);
            if (!FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1)) {
                auto* bm = reinterpret_cast<FT_BitmapGlyph>(glyph);
                // `top` counts upwards from the baseline while canvas rows count down, hence the
                // subtraction.
                stamp(canvas, bm->bitmap, static_cast<int>(ceil26(pen)) + bm->left, baseline - bm->top, color);
            }
            FT_Done_Glyph(glyph);
        }
        pen += advance;
    }
}

// UTF-8 to code points. The lead byte gives the length: E2 82 AC has length 3, starts at 2 and
// becomes 0x20AC.
std::u32string decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A byte that cannot lead, or a sequence cut off by the end, yields one U+FFFD and moves
        // on a single byte.
        if (n == 0 || i + static_cast<size_t>(n) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(v);
        i += static_cast<size_t>(n);
    }
    return out;
}

}  // namespace

// Splits the text into lines, measures them to size the canvas, then draws each.
Picture renderText(const TextStyle& style) {
    Picture canvas;
    if (style.font.empty()) return canvas;
    Fonts& f = fonts();
    Face* face = f.face(style.font, style.pointSize);
    if (!face) return canvas;
    std::vector<std::u32string> lines;
    std::u32string all = decode(style.text);
    // A trailing newline adds an empty last line, which still takes up height.
    for (size_t start = 0;;) {
        size_t end = all.find(U'\n', start);
        lines.push_back(all.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start));
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    std::vector<int> widths;
    int widest = 0;
    for (const auto& line : lines) {
        widths.push_back(line.empty() ? 0 : lineWidth(face->face, line));
        widest = std::max(widest, widths.back());
    }
    // The margin leaves room for the stroke: three lines of 30, 100 at the widest, with outline 2
    // need 104 by 96 less 2, that is 94.
    canvas.width = widest + 2 * style.outline;
    canvas.height = static_cast<int>(lines.size()) * face->lineSkip + 2 * style.outline;
    if (canvas.width <= 0 || canvas.height <= 0) return {};
    canvas.rgba.assign(static_cast<size_t>(canvas.width) * canvas.height * 4, 0);
    // Alpha stays 0, but the fill colour is already there, so soft edges of the fill do not darken
    // towards black.
    for (size_t i = 0; i < canvas.rgba.size(); i += 4) {
        canvas.rgba[i] = style.fill.r;
        canvas.rgba[i + 1] = style.fill.g;
        canvas.rgba[i + 2] = style.fill.b;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        // For a line of 60 in a width of 100, x is 0, 40 or 20.
        int x = style.align == TextAlign::Left ? 0 : style.align == TextAlign::Right ? widest - widths[i] : (widest - widths[i]) / 2;
        int baseline = static_cast<int>(i) * face->lineSkip + style.outline + face->ascent;
        if (style.outline > 0)
            drawLine(canvas, face->face, f.stroker, style.outline, lines[i], x + style.outline, baseline, style.outlineColor);
        // Covers the inner half of the stroke.
        drawLine(canvas, face->face, f.stroker, 0, lines[i], x + style.outline, baseline, style.fill);
    }
    return canvas;
}

}  // namespace eng
