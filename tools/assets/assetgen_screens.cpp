// Screen pictures: the splash, home, play and shop backgrounds, the home buttons, the play
// scene's top panel and booster buttons, the tutorial pieces, every popup panel and button, the
// hand, the coins and the dimmer. Sizes follow the layouts that place them on the 640 x 1136
// canvas; full-screen backgrounds are 860 x 1400 so that they also cover tall phones and tablets.
#include <cmath>
#include <cstdint>
#include <string>

#include "play/popup_layout.h"
#include "tools/assets/assetgen.h"
#include "tools/assets/assetgen_paint.h"

namespace assetgen {

namespace {

// Draws the game's screen pictures with cairo and registers each under its file name.
// addScreenPictures is the entry point: it hands makePicture a name, a pixel size and a drawing
// function, and the functions above it do the painting, from whole backgrounds down to icons
// passed as callables into shared button shapes. Painting goes from back to front, so the order of
// calls decides what covers what. The numbers in the drawing functions assume the size given at
// registration, and many spots are left empty for text the game writes later, so both must change
// together. Scattered decorations come from fixed seeds, which keeps the output repeatable.
constexpr double kPi = 3.14159265358979323846;
constexpr int kBgW = 860, kBgH = 1400;
// A seven-letter title is 7 tiles and 6 gaps of 0.08 wide, 7.48 tiles in all. At the splash's
// scale of 1.1 a tile of about 77 px would already fill the 640 units, so 68 is near the upper
// end.
constexpr double kSplashTitleTile = 68;
const RGB kWhite{1, 1, 1};

// A small fixed random sequence for scattered decorations (same picture on every machine).
struct Lcg {
    // The state is the seed itself, and one seed gives one fixed sequence. Adding or removing a
    // next() call in a loop moves everything drawn after it.
    uint32_t s;
    double next() {
        // Unsigned arithmetic wraps at 2^32 by definition, and that wrap is the modulus of the
        // generator.
        s = s * 1664525u + 1013904223u;
        // The top 24 bits give a value from 0 up to but not including 1. The low 8 bits are
        // dropped because they repeat after short periods in this kind of generator.
        return (s >> 8) / double(1u << 24);
    }
};

// ---- backgrounds -------------------------------------------------------------------------

void gradientFill(cairo_t* cr, double w, double h, RGB top, RGB bottom) {
    // The gradient runs from y = 0 to h in the current coordinates and paints just the w x h
    // rectangle, so a clip set before (as in webIcon) also shapes it.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Faint floating blocks with their colour symbols: the game's motif as wallpaper.
void floatingBlocks(cairo_t* cr, double w, double h, uint32_t seed, int count, double alpha) {
    Lcg r{seed};
    for (int i = 0; i < count; ++i) {
        // The four draws happen from left to right, which keeps the picture repeatable. Sides run
        // from 36 to 86 px and the tilt from -0.4 to 0.4 radians. Centres may lie at the very
        // edge, so some blocks are cut by it.
        double x = r.next() * w, y = r.next() * h, s = 36 + r.next() * 50, a = (r.next() - 0.5) * 0.8;
        // next() stays below 1, so the product is cut to 0..5 and the colour to 1..6, the range
        // symbolPath and pieceColor take.
        int colour = 1 + static_cast<int>(r.next() * 6) % 6;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // With the origin moved to the block's centre and turned, the body and its symbol are both
        // drawn around (0, 0) and tilt as one; the restore below undoes this for the next block.
        cairo_rotate(cr, a);
        roundRect(cr, -s / 2, -s / 2, s, s, s * 0.24);
        setColor(cr, lighter(pieceColor(colour), 0.35), alpha);
        cairo_fill(cr);
        symbolPath(cr, colour, 0, 0, s * 0.45);
        // The symbol is a little stronger than its block so that it stays readable: a block alpha
        // of 0.22 gives 0.264.
        cairo_set_source_rgba(cr, 1, 1, 1, alpha * 1.2);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// Each ray takes half of its share of the circle: 18 rays stand 20 degrees apart and are 10
// degrees wide. The light is strongest at the centre and gone at the radius, so the radius should
// reach past the corners if the fan is to fill the picture.
void softRays(cairo_t* cr, double cx, double cy, double radius, int count, double alpha) {
    for (int i = 0; i < count; ++i) {
        double a0 = i * 2 * kPi / count, a1 = a0 + kPi / count;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + radius * std::cos(a0), cy + radius * std::sin(a0));
        cairo_line_to(cr, cx + radius * std::cos(a1), cy + radius * std::sin(a1));
        cairo_close_path(cr);
    }
    // The wedges were gathered into one path, so a single fill colours them with one gradient.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void hills(cairo_t* cr, double w, double h) {
    struct Hill {
        double y, amp, phase;
        RGB c;
    };
    // Listed from the farthest to the nearest hill. Each is filled down to the bottom edge, so the
    // next one covers its foot; another order would hide the low hills. On a 1400 px picture the
    // farthest crest waves between 1110 and 1190.
    Hill list[3] = {{h - 250, 40, 0.3, rgb255(150, 226, 120)},
                    {h - 170, 34, 1.9, rgb255(104, 200, 84)},
                    {h - 90, 26, 3.1, rgb255(72, 170, 64)}};
    for (const Hill& hl : list) {
        cairo_move_to(cr, 0, h);
        // The crest is a chain of 10 px steps. The last step lands on the right edge when the
        // width is a multiple of 10, as 860 is. Dividing by w is floating-point because w is a
        // double.
        for (int x = 0; x <= w; x += 10)
            cairo_line_to(cr, x, hl.y + hl.amp * std::sin(x / w * 2 * kPi * 1.3 + hl.phase));
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        setColor(cr, hl.c);
        cairo_fill(cr);
    }
}

// Letters of the title, each on a block of the next colour.
void titleTiles(cairo_t* cr, const std::string& word, double cx, double cy, double tile) {
    // There is one gap fewer than letters: 7 tiles of 68 px with gaps of 5.44 px make about 509
    // px. The row is then centred on cx.
    double gap = tile * 0.08, total = word.size() * tile + (word.size() - 1) * gap;
    for (size_t i = 0; i < word.size(); ++i) {
        double x = cx - total / 2 + i * (tile + gap);
        // Even letters move up and lean left, odd ones move down and lean right, by 6% of the tile
        // and 0.05 radians. A one-letter word is therefore raised as well.
        double wob = (i % 2 == 0 ? -1 : 1) * tile * 0.06;
        // The six colours repeat, so the seventh letter takes colour 1 again.
        int colour = 1 + static_cast<int>(i % 6);
        cairo_save(cr);
        cairo_translate(cr, x + tile / 2, cy + wob);
        cairo_rotate(cr, (i % 2 == 0 ? -1 : 1) * 0.05);
        softShadow(cr, -tile / 2, -tile / 2, tile, tile, tile * 0.22, 0.4);
        glossyBody(cr, -tile / 2, -tile / 2, tile, tile, tile * 0.22, pieceColor(colour), tile * 0.05);
        // Takes one byte per letter, so the word must consist of plain ASCII characters.
        text(cr, word.substr(i, 1), 0, 0, tile * 0.62, kWhite, darker(pieceColor(colour), 0.55), tile * 0.06);
        cairo_restore(cr);
    }
}

void drawLaunch(cairo_t* cr) {
    gradientFill(cr, kBgW, kBgH, rgb255(70, 180, 255), rgb255(40, 96, 210));
    // The rays start at y = 640, the same height as the title tiles, so the title seems to shine.
    softRays(cr, kBgW / 2.0, kBgH / 2.0 - 60, 900, 18, 0.18);
    floatingBlocks(cr, kBgW, kBgH, 7, 26, 0.22);
    // The splash shows this picture at scale 1.1 centred on the visible area, which is never
    // narrower than the 640-unit canvas: the tiles (7 x 68 px and their gaps, 509 px, 560 units
    // on screen) leave a margin of 40 units at both sides on every screen shape.
    titleTiles(cr, "QUILLOR", kBgW / 2.0, kBgH / 2.0 - 60, kSplashTitleTile);
    text(cr, "slide  -  match  -  cut", kBgW / 2.0, kBgH / 2.0 + 50, 34, kWhite, tone::ink, 4);
}

// The web page's icon: the title's first block on the splash's sky. A maskable icon is cut to
// any shape by the phone: its sky fills the square and the block keeps to the inner circle
// (80% of the side) that every mask leaves; the plain one is a rounded square.
void webIcon(cairo_t* cr, double size, bool maskable) {
    cairo_save(cr);
    // The clip lives between save and restore, so the rounded corners cut the sky and its rays but
    // not the block drawn after the restore. The maskable icon skips it and keeps its sky up to
    // the corners.
    if (!maskable) {
        roundRect(cr, 0, 0, size, size, size * 0.22);
        cairo_clip(cr);
    }
    gradientFill(cr, size, size, rgb255(70, 180, 255), rgb255(40, 96, 210));
    // A radius of 0.75 of the side goes past the corners, which lie 0.707 from the centre.
    softRays(cr, size / 2, size / 2, size * 0.75, 12, 0.22);
    cairo_restore(cr);
    // The block's corners, tilted, reach 0.36 of the side from the centre (inside 0.4).
    titleTiles(cr, "Q", size / 2, size / 2, size * (maskable ? 0.46 : 0.58));
}

void drawHomeBg(cairo_t* cr) {
    gradientFill(cr, kBgW, kBgH, rgb255(92, 200, 255), rgb255(190, 236, 255));
    softRays(cr, kBgW / 2.0, 560, 900, 16, 0.22);
    // Clouds.
    Lcg r{11};
    // A cloud is four overlapping circles, the middle two larger and every second one raised. It
    // needs three random numbers, for place and size.
    for (int i = 0; i < 7; ++i) {
        double x = r.next() * kBgW, y = 120 + r.next() * 700, s = 40 + r.next() * 40;
        for (int k = 0; k < 4; ++k) {
            // Without a new sub-path, cairo_arc would join each circle to the end of the one
            // before with a straight line.
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + k * s * 0.7, y + (k % 2) * -s * 0.3, s * (k == 1 || k == 2 ? 0.75 : 0.55), 0, 2 * kPi);
        }
        // One fill for all four circles: filling them one by one would make the 75% white denser
        // where they overlap.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
        cairo_fill(cr);
    }
    // Block centres stay above y = 1100, just over the farthest hill's highest crest at 1110. The
    // hills come last and cover whatever hangs lower.
    floatingBlocks(cr, kBgW, kBgH - 300, 23, 18, 0.2);
    hills(cr, kBgW, kBgH);
}

void drawPlayBg(cairo_t* cr) {
    gradientFill(cr, kBgW, kBgH, rgb255(86, 120, 236), rgb255(130, 90, 210));
    // A soft diamond lattice keeps the board area calm.
    for (int y = -1; y < kBgH / 70 + 2; ++y)
        for (int x = -1; x < kBgW / 70 + 2; ++x) {
            // Odd rows shift by half the 70 px pitch, so their diamonds stand between those of the
            // row above. In row -1 the remainder is -1 and the shift goes left, which lands on the
            // same lattice. The rows and columns beyond the edges make sure that no border is left
            // bare.
            double cx = x * 70 + (y % 2) * 35, cy = y * 70;
            cairo_move_to(cr, cx, cy - 14);
            cairo_line_to(cr, cx + 14, cy);
            cairo_line_to(cr, cx, cy + 14);
            cairo_line_to(cr, cx - 14, cy);
            cairo_close_path(cr);
        }
    // The whole lattice is one path and is filled once, at 6% white.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
    cairo_fill(cr);
    softRays(cr, kBgW / 2.0, kBgH / 2.0, 800, 1, 0.0);
    // Lightens the middle and darkens towards the corners. Within 200 px of the centre the first
    // stop holds; the corners, about 822 px out, get most of the dark one at 900.
    cairo_pattern_t* v = cairo_pattern_create_radial(kBgW / 2.0, kBgH / 2.0, 200, kBgW / 2.0, kBgH / 2.0, 900);
    cairo_pattern_add_color_stop_rgba(v, 0, 1, 1, 1, 0.12);
    cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0.15, 0.3);
    cairo_rectangle(cr, 0, 0, kBgW, kBgH);
    cairo_set_source(cr, v);
    cairo_fill(cr);
    cairo_pattern_destroy(v);
}

void drawShopBg(cairo_t* cr) {
    gradientFill(cr, kBgW, kBgH, rgb255(255, 170, 70), rgb255(236, 90, 120));
    softRays(cr, kBgW / 2.0, kBgH / 2.0, 900, 20, 0.16);
    floatingBlocks(cr, kBgW, kBgH, 41, 16, 0.16);
    // What coins buy, on a card in the middle of the canvas.
    double cx = kBgW / 2.0, top = kBgH / 2.0 - 300, w = 540, h = 600;
    softShadow(cr, cx - w / 2, top, w, h, 40, 0.4);
    glossyBody(cr, cx - w / 2, top, w, h, 40, tone::panel, 6);
    roundRect(cr, cx - w / 2 + 24, top + 100, w - 48, h - 124, 28);
    setColor(cr, rgb255(214, 238, 255));
    cairo_fill(cr);
    text(cr, "Spend Your Coins", cx, top + 52, 44, kWhite, tone::ink, 6);
    // The icon field selects the drawing below: 0 the bomb, 1 the saw, any other value the written
    // "+3".
    struct Row {
        const char* what;
        int price;
        int icon;
    };
    // The prices are painted into the picture, so a change in what the game charges needs a new
    // picture. The 150 for three moves is also written on PA_OOM_Coin.png.
    Row rows[3] = {{"Jelly Bomb", 100, 0}, {"Box Eater", 200, 1}, {"+3 Moves", 150, 2}};
    for (int i = 0; i < 3; ++i) {
        // Rows stand 112 px apart and are 96 px high, which leaves gaps of 16. The third one ends
        // at top + 432, above the footer lines.
        double y = top + 160 + i * 112;
        roundRect(cr, cx - 230, y - 48, 460, 96, 24);
        setColor(cr, kWhite, 0.9);
        cairo_fill(cr);
        if (rows[i].icon == 0) bombIcon(cr, cx - 180, y + 6, 28);
        else if (rows[i].icon == 1) sawIcon(cr, cx - 180, y, 34, 0.2, rgb255(210, 220, 235));
        else text(cr, "+3", cx - 180, y, 40, tone::green, darker(tone::green, 0.6), 3);
        // An outline width of 0 draws no outline, so the white passed as its colour has no effect
        // here.
        text(cr, rows[i].what, cx - 30, y, 34, tone::ink, kWhite, 0);
        coinIcon(cr, cx + 120, y, 20);
        text(cr, std::to_string(rows[i].price), cx + 180, y, 34, rgb255(200, 110, 0), kWhite, 0);
    }
    // Both footer lines stay well inside the light field (it ends at top + 576).
    text(cr, "Win levels and watch videos", cx, top + 494, 28, tone::ink, kWhite, 0);
    text(cr, "to earn more coins", cx, top + 530, 28, tone::ink, kWhite, 0);
}

// One even tone, so enlarging it costs no sharpness: at scale 2 its 430 x 710 px cover 860 x 1420,
// a little more than a full background.
void drawDimmer(cairo_t* cr) {
    cairo_set_source_rgba(cr, 0, 0, 0.06, 0.7);
    cairo_paint(cr);
}

// ---- buttons -----------------------------------------------------------------------------

using IconFn = std::function<void(cairo_t*, double cx, double cy, double size, RGB fill)>;

// Shared by the round buttons of the home screen, the settings and the popups. When off, the base
// colour is ignored in favour of grey and a slash is laid over the icon, so callers pass the same
// base for both states.
void roundButton(cairo_t* cr, double size, RGB base, const IconFn& icon, bool off) {
    double r = size / 2 - 5;
    RGB b = off ? rgb255(150, 160, 176) : base;
    cairo_new_sub_path(cr);
    // A darker disc 4 px lower shows below the face as the button's side. On a 90 px button it
    // ends at 45 + 4 + 40 = 89, just inside the picture.
    cairo_arc(cr, size / 2, size / 2 + 4, r, 0, 2 * kPi);
    setColor(cr, darker(b, 0.5));
    cairo_fill(cr);
    glossyBody(cr, 5, 5, size - 10, size - 10, r, b, 4);
    // The icon gets half the button's side as its size; one that takes a radius has to halve it
    // again, as the gear does.
    icon(cr, size / 2, size / 2, size * 0.5, kWhite);
    if (off) offSlash(cr, size / 2, size / 2, size * 0.62);
}

// Square booster button: icon in the upper part, a pill for the price or level label below.
void boosterButton(cairo_t* cr, bool locked, int which) {
    // The coordinates below are pixels of this 136 px picture; they do not scale by changing s
    // alone, since the icons and margins are fixed numbers.
    double s = 136;
    RGB base = locked ? rgb255(140, 150, 170) : (which == 1 ? rgb255(236, 72, 150) : rgb255(255, 140, 30));
    softShadow(cr, 6, 6, s - 12, s - 12, 30, 0.4);
    // This darker slab ends at y = 134 and the face drawn over it at 126, so 8 px of it remain
    // visible as the lower edge.
    roundRect(cr, 6, 10, s - 12, s - 12, 30);
    setColor(cr, darker(base, 0.45));
    cairo_fill(cr);
    glossyBody(cr, 6, 4, s - 12, s - 14, 30, base, 5);
    if (which == 1) bombIcon(cr, 62, 58, 28);
    else sawIcon(cr, 68, 52, 34, 0.1, rgb255(226, 232, 242));
    if (locked) {
        // The grey veil dulls the face and the booster's icon. The padlock is drawn after it and
        // keeps its full gold.
        roundRect(cr, 6, 4, s - 12, s - 14, 30);
        setColor(cr, rgb255(120, 130, 150), 0.35);
        cairo_fill(cr);
        padlockIcon(cr, 104, 40, 40, tone::gold);
    }
    // Label pill: the game writes the price or "LVL n" on it.
    roundRect(cr, 18, s - 0.2 * s - 17, s - 36, 34, 17);
    setColor(cr, rgb255(20, 40, 96), 0.85);
    cairo_fill(cr);
    // The coin belongs to a price. A locked button shows a level label centred on the pill, which
    // the coin would crowd.
    if (!locked) coinIcon(cr, 38, s - 0.2 * s, 13);
}

void textButton(cairo_t* cr, double w, double h, RGB base, const std::string& label) {
    pillButton(cr, 4, 4, w - 8, h - 10, base, label);
}

// A wide button with an icon drawn left of its text.
void iconTextButton(cairo_t* cr, double w, double h, RGB base, const std::string& label,
                    const std::function<void(cairo_t*, double cx, double cy)>& icon) {
    // The pill is drawn without text because pillButton knows nothing of the icon; the label is
    // then placed by hand, right of the middle.
    pillButton(cr, 4, 4, w - 8, h - 10, base, "");
    // The label may take 56% of the width around 0.58, so it stays between 0.30 and 0.86: on a 380
    // px button from 114 to 327, clear of an icon centred at 76.
    double size = fitText(cr, label, h * 0.4, w * 0.56);
    text(cr, label, w * 0.58, h * 0.42, size, kWhite, darker(base, 0.6), size * 0.16);
    icon(cr, w * 0.2, h * 0.42);
}

void closeButton(cairo_t* cr, double size) {
    roundButton(cr, size, tone::redBtn,
                [](cairo_t* c, double cx, double cy, double s, RGB fill) {
                    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
                    // Both strokes form one path around the centre. On a 76 px button s is 38, so
                    // each arm reaches 11.4 px sideways and the line is 7.6 px thick.
                    cairo_move_to(c, cx - s * 0.3, cy - s * 0.3);
                    cairo_line_to(c, cx + s * 0.3, cy + s * 0.3);
                    cairo_move_to(c, cx + s * 0.3, cy - s * 0.3);
                    cairo_line_to(c, cx - s * 0.3, cy + s * 0.3);
                    setColor(c, fill);
                    cairo_set_line_width(c, s * 0.2);
                    cairo_stroke(c);
                },
                false);
}

// Dark pill with a round icon on its left, for the HUD boxes the game writes numbers into.
void hudBox(cairo_t* cr, double w, double h, const std::function<void(cairo_t*, double, double, double)>& icon) {
    // A radius of half the body's height turns the rectangle into a pill.
    roundRect(cr, 2, 4, w - 4, h - 6, (h - 6) / 2);
    setColor(cr, rgb255(14, 30, 84), 0.92);
    // Keeps the path for the outline; a plain fill would clear it and the stroke would draw
    // nothing.
    cairo_fill_preserve(cr);
    setColor(cr, rgb255(120, 200, 255));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The icon is centred half a height from the left end. In a box 64 px high that is a circle of
    // radius 29.4 around (32, 32), and the rest of the pill stays free for the number.
    icon(cr, h * 0.5, h * 0.5, h * 0.46);
}

void movesIcon(cairo_t* cr, double cx, double cy, double r, RGB fill) {
    // A double-headed arrow: one swipe, one move.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The outline runs around a shape 2r wide and 1.1r high, with a shaft 0.44r thick, so it
    // scales with the radius alone.
    cairo_move_to(cr, -r, 0);
    cairo_line_to(cr, -r * 0.45, -r * 0.55);
    cairo_line_to(cr, -r * 0.45, -r * 0.22);
    cairo_line_to(cr, r * 0.45, -r * 0.22);
    cairo_line_to(cr, r * 0.45, -r * 0.55);
    cairo_line_to(cr, r, 0);
    cairo_line_to(cr, r * 0.45, r * 0.55);
    cairo_line_to(cr, r * 0.45, r * 0.22);
    cairo_line_to(cr, -r * 0.45, r * 0.22);
    cairo_line_to(cr, -r * 0.45, r * 0.55);
    cairo_close_path(cr);
    setColor(cr, fill);
    cairo_fill_preserve(cr);
    setColor(cr, darker(fill, 0.6));
    // The edge follows the size but does not get thinner than 1.5 px: r = 30 gives 2.4, while a
    // radius under 18.75 takes the minimum.
    cairo_set_line_width(cr, std::max(1.5, r * 0.08));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void flagIcon(cairo_t* cr, double cx, double cy, double r, RGB fill) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rectangle(cr, -r * 0.55, -r * 0.85, r * 0.14, r * 1.7);
    setColor(cr, rgb255(230, 230, 240));
    cairo_fill(cr);
    // The cloth starts at -0.41r, the right side of the pole, which spans -0.55r to -0.41r, so the
    // two join without a gap.
    cairo_move_to(cr, -r * 0.41, -r * 0.85);
    cairo_curve_to(cr, 0, -r * 1.05, r * 0.3, -r * 0.55, r * 0.8, -r * 0.75);
    cairo_line_to(cr, r * 0.8, 0);
    cairo_curve_to(cr, r * 0.3, r * 0.2, 0, -r * 0.3, -r * 0.41, -r * 0.1);
    cairo_close_path(cr);
    setColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

void handPointer(cairo_t* cr) {
    // Fingertip at the top-left corner: the game anchors the hand there.
    cairo_save(cr);
    cairo_translate(cr, 8, 6);
    // The finger is built pointing straight up, then turned about 32 degrees counter-clockwise.
    // Its tip lands near (16, 1) and the hand runs down to the right of it. Changing the shift or
    // the angle moves the tip away from the point the game aims at.
    cairo_rotate(cr, -0.55);
    RGB skin = rgb255(255, 214, 178), edge = rgb255(150, 80, 50);
    // A part is filled and then outlined, so it covers the outlines of those drawn before it. The
    // palm therefore comes first and the index finger, which must show whole, after the other
    // fingers.
    auto blob = [&](double x, double y, double w, double h, double r) {
        roundRect(cr, x, y, w, h, r);
        setColor(cr, skin);
        cairo_fill_preserve(cr);
        setColor(cr, edge);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    };
    blob(-4, 44, 74, 66, 24);       // palm
    blob(42, 50, 20, 36, 10);       // folded fingers
    blob(22, 52, 20, 34, 10);
    blob(-12, 56, 18, 30, 9);       // thumb
    blob(-2, 0, 22, 70, 11);        // index finger
    roundRect(cr, -6, 100, 82, 26, 8);  // cuff
    setColor(cr, rgb255(70, 150, 240));
    cairo_fill_preserve(cr);
    setColor(cr, tone::ink);
    // The line width is still the 3 px that blob set last.
    cairo_stroke(cr);
    cairo_restore(cr);
}

// ---- popups ------------------------------------------------------------------------------

void starShape(cairo_t* cr, double cx, double cy, double r) {
    starPath(cr, cx, cy, r, r * 0.48, 5);
    // The gradient follows the star's own height, so a star of any size goes from pale yellow at
    // the top to orange at the bottom.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.95, 0.45);
    cairo_pattern_add_color_stop_rgb(g, 1, 1.0, 0.66, 0.05);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so ours can be given up while the path
    // is still waiting for its outline.
    cairo_pattern_destroy(g);
    setColor(cr, rgb255(170, 80, 0));
    cairo_set_line_width(cr, std::max(2.0, r * 0.08));
    // Rounded joins keep the outline from growing long spikes at the sharp points.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void ribbon(cairo_t* cr, double w, double h, RGB c, const std::string& label) {
    // Notched tails behind both ends, a wide band in front with the title.
    for (int sgn = -1; sgn <= 1; sgn += 2) {
        // The left tail runs from 2 to 96 and the right one mirrors it. The inner ends reach 34 px
        // under the band, which starts at 62.
        double outer = sgn < 0 ? 2 : w - 2, inner = sgn < 0 ? 96 : w - 96;
        double top = h * 0.32, bottom = h * 0.92;
        cairo_move_to(cr, inner, top);
        cairo_line_to(cr, outer, top);
        // The sign turns the notch inwards on both sides: on a 560 px ribbon it is cut to x = 32
        // on the left and 528 on the right.
        cairo_line_to(cr, outer - sgn * 30, (top + bottom) / 2);
        cairo_line_to(cr, outer, bottom);
        cairo_line_to(cr, inner, bottom);
        cairo_close_path(cr);
        setColor(cr, darker(c, 0.25));
        cairo_fill_preserve(cr);
        setColor(cr, darker(c, 0.6));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        // The fold where the tail turns under the band.
        cairo_move_to(cr, inner, bottom);
        // The triangle starts at 0.8 of the height, exactly the band's lower edge, and drops to
        // the tail's bottom, so it looks like cloth folded back.
        cairo_line_to(cr, inner + sgn * 26, h * 0.8);
        cairo_line_to(cr, inner + sgn * 26, bottom);
        cairo_close_path(cr);
        setColor(cr, darker(c, 0.55));
        cairo_fill(cr);
    }
    // Drawn after the tails to hide their inner ends.
    glossyBody(cr, 62, h * 0.1, w - 124, h * 0.7, 22, c, 5);
    // The limit of w - 170 leaves 23 px free at both ends of the band, which is w - 124 wide. A
    // long title gets smaller instead of running out.
    double size = fitText(cr, label, h * 0.4, w - 170);
    text(cr, label, w / 2, h * 0.45, size, kWhite, darker(c, 0.6), size * 0.14);
}

// The panel size repeats the picture size given in addScreenPictures; this holds for the other
// popupPanel calls too, so change both.
void drawCompleteFrame(cairo_t* cr) { popupPanel(cr, 580, 720, ""); }

void drawRays(cairo_t* cr) {
    double s = 560;
    for (int i = 0; i < 16; ++i) {
        // A ray fills 0.8 of half its share: 16 rays stand 22.5 degrees apart and are 9 degrees
        // wide.
        double a0 = i * 2 * kPi / 16, a1 = a0 + kPi / 16 * 0.8;
        cairo_move_to(cr, s / 2, s / 2);
        cairo_line_to(cr, s / 2 + s / 2 * std::cos(a0), s / 2 + s / 2 * std::sin(a0));
        cairo_line_to(cr, s / 2 + s / 2 * std::cos(a1), s / 2 + s / 2 * std::sin(a1));
        cairo_close_path(cr);
    }
    cairo_pattern_t* g = cairo_pattern_create_radial(s / 2, s / 2, 20, s / 2, s / 2, s / 2);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.6, 0.9);
    // The light has faded to nothing at the picture's edge, so no cut ends show while the picture
    // turns.
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.85, 0.3, 0.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void drawReward(cairo_t* cr) {
    // Kept in the upper part: the level panel below overlaps the picture's lowest rows.
    starShape(cr, 80, 76, 52);
    starShape(cr, 280, 76, 52);
    // The larger middle star comes last, to lie over its neighbours where they meet.
    starShape(cr, 180, 58, 64);
}

void cardPanel(cairo_t* cr, double w, double h, RGB c) {
    roundRect(cr, 3, 3, w - 6, h - 6, (h - 6) / 2);
    setColor(cr, c);
    cairo_fill_preserve(cr);
    setColor(cr, darker(c, 0.45));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // A faint white strip over the upper part gives the gloss. Its radius is about half its
    // height, so its ends are round like the panel's.
    roundRect(cr, 10, 8, w - 20, (h - 16) * 0.45, (h - 16) * 0.22);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_fill(cr);
}

void drawOomPopup(cairo_t* cr) { popupPanel(cr, 580, 700, "Out Of Moves!"); }

void drawOomMoves(cairo_t* cr) {
    double w = 240, h = 170;
    cairo_new_sub_path(cr);
    // The dark disc and the green face above it share their top at y = 5, but the disc reaches 165
    // and the face 157, which leaves a thick edge at the bottom.
    cairo_arc(cr, w / 2, h / 2, 80, 0, 2 * kPi);
    setColor(cr, darker(tone::green, 0.45));
    cairo_fill(cr);
    glossyBody(cr, w / 2 - 76, h / 2 - 80, 152, 152, 76, tone::green, 5);
    text(cr, "+3", w / 2, h / 2 - 12, 64, kWhite, darker(tone::green, 0.6), 6);
    movesIcon(cr, w / 2, h / 2 + 40, 30, rgb255(255, 240, 140));
}

void drawSettingsPopup(cairo_t* cr) { popupPanel(cr, 580, 720, "Settings"); }

// The settings toggles are registered at 130 x 130 px, and this size must match.
void toggleButton(cairo_t* cr, RGB base, const IconFn& icon, bool off) {
    roundButton(cr, 130, base, icon, off);
}

void drawVideoPopup(cairo_t* cr) {
    // The amount's height is counted from the top here and from the bottom in the picture's role
    // text: 564 - 309 = 255. Another panel height moves one of the two.
    popupPanel(cr, 560, 564, "Free Coins");
    // The amount label sits at design (359, 541), panel-local (319, 309 from the top).
    coinIcon(cr, 212, 309, 44);
    text(cr, "Watch a short video", 280, 190, 30, tone::ink, kWhite, 0);
    text(cr, "to get free coins!", 280, 228, 30, tone::ink, kWhite, 0);
}

void drawVideoError(cairo_t* cr) {
    popupPanel(cr, 540, 500, "Oops!");
    text(cr, "No video is ready", 270, 210, 34, tone::ink, kWhite, 0);
    text(cr, "right now.", 270, 256, 34, tone::ink, kWhite, 0);
    text(cr, "Please try again later.", 270, 320, 30, tone::ink, kWhite, 0);
}

void drawRateUs(cairo_t* cr) {
    popupPanel(cr, 560, 600, "Rate Us");
    // Centres run from 100 to 460 in steps of 90, so the row is centred on x = 280, half the
    // panel's width.
    for (int i = 0; i < 5; ++i) starShape(cr, 100 + i * 90, 220, 36);
    text(cr, "Enjoying the puzzles?", 280, 310, 32, tone::ink, kWhite, 0);
    text(cr, "Tell us with a rating!", 280, 352, 32, tone::ink, kWhite, 0);
}

void drawShopPanel(cairo_t* cr) {
    double w = 640, h = 150;
    // The shape starts 40 px above the picture, which puts its upper corners out of sight: the
    // panel looks attached to the top of the screen and is rounded just below, at y = 146.
    roundRect(cr, 4, -40, w - 8, h + 36, 40);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.2, 0.38, 0.82);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.11, 0.22, 0.55);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, tone::ink);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // Coin box; the game writes the balance at 0.18 of the width.
    roundRect(cr, 22, 34, 200, 64, 32);
    setColor(cr, rgb255(14, 30, 84), 0.92);
    cairo_fill(cr);
    coinIcon(cr, 56, 66, 24);
    text(cr, "SHOP", 370, 68, 58, kWhite, tone::ink, 7);
}

}  // namespace

// The drawing functions are stored in the assets and may run after this one has returned, so the
// lambdas below capture their loop values and icons by copy. A reference to a local here would
// dangle.
void addScreenPictures(std::vector<Asset>& out) {
    auto add = [&](std::string name, int w, int h, std::string role, std::string group,
                   std::function<void(cairo_t*)> draw) {
        out.push_back(makePicture(std::move(name), w, h, std::move(role), std::move(group), std::move(draw)));
    };
    // Backgrounds.
    add("LaunchScreenBackground.png", kBgW, kBgH, "splash screen picture", "backgrounds", drawLaunch);
    add("MS_BG.png", kBgW, kBgH, "home screen background", "backgrounds", drawHomeBg);
    add("PA_Bg_1.png", kBgW, kBgH, "play scene background", "backgrounds", drawPlayBg);
    add("PA_Shop_Bg.png", kBgW, kBgH, "shop background with what coins buy", "backgrounds", drawShopBg);
    add("Bg_Transparent.png", 430, 710, "dimmer behind popups and tutorials (shown at scale 2)", "backgrounds",
        drawDimmer);

    // The web page's icons (a phone's home screen, the browser's tab); the game never loads them.
    for (int size : {192, 512})
        add("Web_Icon_" + std::to_string(size) + ".png", size, size, "web page icon", "web",
            [size](cairo_t* cr) { webIcon(cr, size, false); });
    add("Web_Icon_Maskable_512.png", 512, 512, "web page icon, cut to shape by the phone", "web",
        [](cairo_t* cr) { webIcon(cr, 512, true); });
    add("Web_Favicon_32.png", 32, 32, "web page icon, the browser's tab", "web",
        [](cairo_t* cr) { webIcon(cr, 32, false); });

    // Home screen.
    add("MS_Title_Android.png", 600, 240, "home screen title", "home", [](cairo_t* cr) {
        // Seven tiles of 74 px are about 554 px wide with their gaps, which leaves 23 px on both
        // sides of the 600 px picture.
        titleTiles(cr, "QUILLOR", 300, 100, 74);
        text(cr, "slide - match - cut", 300, 200, 32, kWhite, tone::ink, 5);
    });
    add("MS_Play.png", 300, 140, "home screen play button", "home",
        [](cairo_t* cr) { textButton(cr, 300, 140, tone::green, "PLAY"); });
    add("MS_Upper_Coin_Panel.png", 200, 70, "home screen coin box (balance written at 0.6 of the width)", "home",
        [](cairo_t* cr) { hudBox(cr, 200, 70, [](cairo_t* c, double x, double y, double r) { coinIcon(c, x, y, r); }); });
    // Turns a lambda into the callable type roundButton takes. The wrapper holds its own copy of
    // fn.
    auto icon = [](auto fn) {
        return IconFn([fn](cairo_t* c, double cx, double cy, double s, RGB f) { fn(c, cx, cy, s, f); });
    };
    // Two rows of three rounded squares: j steps from -1 to 1 and skips 0. They are filled
    // together as one path.
    IconFn dots = icon([](cairo_t* c, double cx, double cy, double s, RGB f) {
        for (int k = -1; k <= 1; ++k)
            for (int j = -1; j <= 1; j += 2) {
                roundRect(c, cx + k * s * 0.3 - s * 0.12, cy + j * s * 0.16 - s * 0.12, s * 0.24, s * 0.24, s * 0.06);
            }
        setColor(c, f);
        cairo_fill(c);
    });
    IconFn star = icon([](cairo_t* c, double cx, double cy, double s, RGB f) {
        starPath(c, cx, cy + s * 0.04, s * 0.5, s * 0.22, 5);
        setColor(c, f);
        cairo_fill(c);
    });
    IconFn bag = icon([](cairo_t* c, double cx, double cy, double s, RGB f) { bagIcon(c, cx, cy, s, f); });
    IconFn speaker = icon([](cairo_t* c, double cx, double cy, double s, RGB f) { speakerIcon(c, cx, cy, s, f, true); });
    IconFn note = icon([](cairo_t* c, double cx, double cy, double s, RGB f) { noteIcon(c, cx, cy, s, f); });
    IconFn phone = icon([](cairo_t* c, double cx, double cy, double s, RGB f) { phoneVibrateIcon(c, cx, cy, s, f); });
    add("MS_More_btn.png", 90, 90, "home: more games button", "home",
        [=](cairo_t* cr) { roundButton(cr, 90, rgb255(60, 170, 240), dots, false); });
    add("MS_Rate_Us.png", 90, 90, "home: rate button", "home",
        [=](cairo_t* cr) { roundButton(cr, 90, rgb255(255, 170, 20), star, false); });
    add("MS_Shop.png", 90, 90, "home: shop button", "home",
        [=](cairo_t* cr) { roundButton(cr, 90, rgb255(236, 72, 150), bag, false); });
    add("MS_Sound_On.png", 90, 90, "home: sound effects on", "home",
        [=](cairo_t* cr) { roundButton(cr, 90, rgb255(90, 190, 60), speaker, false); });
    // The same icon and base as the picture above; the flag alone makes it grey and crossed out.
    // The other On and Off pairs work in the same way.
    add("MS_Sound_Off.png", 90, 90, "home: sound effects off", "home",
        [=](cairo_t* cr) { roundButton(cr, 90, rgb255(90, 190, 60), speaker, true); });
    add("MS_Music_On.png", 90, 90, "home: music on", "home",
        [=](cairo_t* cr) { roundButton(cr, 90, rgb255(150, 90, 230), note, false); });
    add("MS_Music_Off.png", 90, 90, "home: music off", "home",
        [=](cairo_t* cr) { roundButton(cr, 90, rgb255(150, 90, 230), note, true); });

    // Play scene: top panel and its boxes.
    add("PA_Upper_Panel.png", 640, 124, "play: top panel", "hud", [](cairo_t* cr) {
        // A band: its ends lie outside the picture, so stretched copies continue it seamlessly.
        roundRect(cr, -40, -40, 720, 160, 36);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 124);
        // The colours come from the play code's layout header as channels of 0 to 255, and cairo
        // wants 0 to 1. Change them there, not here.
        const popup_layout::Rgba top = popup_layout::kTopPanelTop, bottom = popup_layout::kTopPanelBottom;
        cairo_pattern_add_color_stop_rgb(g, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0);
        cairo_pattern_add_color_stop_rgb(g, 1, bottom.r / 255.0, bottom.g / 255.0, bottom.b / 255.0);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        setColor(cr, tone::ink);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        // A light line near the panel's lower edge, which lies at y = 120.
        cairo_rectangle(cr, 0, 108, 640, 6);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_fill(cr);
    });
    add("PA_Upper_Setting.png", 84, 84, "play: settings button", "hud", [](cairo_t* cr) {
        roundButton(cr, 84, tone::orange,
                    [](cairo_t* c, double cx, double cy, double s, RGB f) { gearIcon(c, cx, cy, s * 0.5, f); }, false);
    });
    add("PA_Upper_Coin.png", 156, 64, "coin box (top panel; coin icon of popups; balance at 0.65 / 0.64)", "hud",
        [](cairo_t* cr) { hudBox(cr, 156, 64, [](cairo_t* c, double x, double y, double r) { coinIcon(c, x, y, r); }); });
    add("PA_Upper_Level.png", 156, 64, "play: level box (number at 0.72 of the width)", "hud", [](cairo_t* cr) {
        hudBox(cr, 156, 64, [](cairo_t* c, double x, double y, double r) {
            cairo_new_sub_path(c);
            cairo_arc(c, x, y, r, 0, 2 * kPi);
            setColor(c, rgb255(80, 200, 90));
            cairo_fill(c);
            flagIcon(c, x + 2, y, r * 0.8, rgb255(255, 80, 80));
        });
    });
    add("PA_Upper_Move.png", 156, 64, "play: moves box (moves left at 0.72 of the width)", "hud", [](cairo_t* cr) {
        hudBox(cr, 156, 64, [](cairo_t* c, double x, double y, double r) {
            cairo_new_sub_path(c);
            cairo_arc(c, x, y, r, 0, 2 * kPi);
            setColor(c, rgb255(40, 170, 240));
            cairo_fill(c);
            movesIcon(c, x, y, r * 0.8, kWhite);
        });
    });

    // Boosters and their tutorials.
    add("PA_Hint_1.png", 136, 136, "Jelly Bomb booster button (price at 0.6, 0.2)", "boosters",
        [](cairo_t* cr) { boosterButton(cr, false, 1); });
    add("PA_Hint_2.png", 136, 136, "Box Eater booster button (price at 0.6, 0.2)", "boosters",
        [](cairo_t* cr) { boosterButton(cr, false, 2); });
    add("PA_Hint_Lock_1.png", 136, 136, "Jelly Bomb booster, locked (level label at 0.5, 0.2)", "boosters",
        [](cairo_t* cr) { boosterButton(cr, true, 1); });
    add("PA_Hint_Lock_2.png", 136, 136, "Box Eater booster, locked (level label at 0.5, 0.2)", "boosters",
        [](cairo_t* cr) { boosterButton(cr, true, 2); });
    // The two bubbles differ in icon, disc colour and the place of the tail; k is captured by
    // value, so each picture keeps its own number.
    for (int k = 1; k <= 2; ++k)
        add("PA_Hint_Popup_Small_" + std::to_string(k) + ".png", 600, 200,
            k == 1 ? "Jelly Bomb info bubble (title at 0.64, 0.75; text at 0.64, 0.35)"
                   : "Box Eater info bubble (title at 0.64, 0.75; text at 0.64, 0.35)",
            "boosters", [k](cairo_t* cr) {
                softShadow(cr, 8, 8, 584, 170, 40, 0.4);
                glossyBody(cr, 8, 8, 584, 170, 40, rgb255(255, 250, 236), 5);
                // Tail towards the booster button below.
                double tx = k == 1 ? 156 : 451;
                // The tail's base starts at 175, 3 px inside the body that ends at 178, so it
                // paints over the dark outline there and opens the bubble into the tail.
                cairo_move_to(cr, tx - 22, 175);
                cairo_line_to(cr, tx, 198);
                cairo_line_to(cr, tx + 22, 175);
                cairo_close_path(cr);
                setColor(cr, rgb255(255, 250, 236));
                cairo_fill(cr);
                cairo_new_sub_path(cr);
                cairo_arc(cr, 100, 94, 66, 0, 2 * kPi);
                setColor(cr, k == 1 ? rgb255(255, 214, 236) : rgb255(255, 228, 200));
                cairo_fill(cr);
                if (k == 1) bombIcon(cr, 96, 104, 40);
                else sawIcon(cr, 100, 94, 50, 0.2, rgb255(214, 222, 236));
            });
    add("PA_Hint_Bg.png", 190, 190, "tutorial highlight round a booster button", "boosters", [](cairo_t* cr) {
        // Inside a radius of 50 the first stop holds, behind the button; from there the glow fades
        // to nothing at 95, half the picture's side.
        cairo_pattern_t* g = cairo_pattern_create_radial(95, 95, 50, 95, 95, 95);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.85, 0.85);
        cairo_pattern_add_color_stop_rgba(g, 0.7, 1, 0.9, 0.4, 0.45);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.85, 0.3, 0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    });
    for (int f = 1; f <= 6; ++f)
        add("PA_Hint_Round_Ani_" + std::to_string(f) + ".png", 190, 190,
            "tutorial ring frame " + std::to_string(f), "boosters", [f](cairo_t* cr) {
                // Each frame turns the ring by 10 degrees and widens it by 1.6 px. The 12 dashes
                // are 30 degrees apart, so frame 6 (60 degrees) looks unturned and going back to
                // frame 1 is one more equal step. The largest ring reaches 87.6 + 4.5 = 92.1,
                // inside the half side of 95.
                double r = 78 + f * 1.6, turn = f * kPi / 18;
                for (int k = 0; k < 12; ++k) {
                    double a = turn + k * 2 * kPi / 12;
                    // Starts a separate dash; otherwise a line would join it to the end of the
                    // last one.
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, 95, 95, r, a, a + kPi / 10);
                }
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                setColor(cr, rgb255(255, 120, 40));
                cairo_set_line_width(cr, 9);
                // The path is kept and stroked again at half the width, which leaves an orange rim
                // of 2.25 px along both sides of the yellow.
                cairo_stroke_preserve(cr);
                setColor(cr, rgb255(255, 236, 120));
                cairo_set_line_width(cr, 4.5);
                cairo_stroke(cr);
            });
    add("PA_Hint_Bomb.png", 360, 360, "flying Jelly Bomb (shown at scale 0.2)", "boosters",
        [](cairo_t* cr) { bombIcon(cr, 160, 210, 125); });
    add("hand_indication_2.png", 110, 140, "pointing hand of the guided hints (fingertip at the top-left corner)",
        "boosters", handPointer);

    // Coins and moves that fly.
    add("Level_Screen_Effts_Coin.png", 56, 56, "flying coin", "popups",
        [](cairo_t* cr) { coinIcon(cr, 28, 27, 25); });
    add("PA_Move_Plus.png", 130, 90, "flying +3 moves badge", "popups", [](cairo_t* cr) {
        glossyBody(cr, 6, 6, 118, 76, 38, tone::green, 4);
        text(cr, "+3", 65, 44, 46, kWhite, darker(tone::green, 0.6), 4);
    });

    // Level complete.
    add("PA_Complated_Box.png", 580, 720, "level complete: frame", "popups", drawCompleteFrame);
    add("PA_Complated_Rayes.png", 560, 560, "level complete: turning rays", "popups", drawRays);
    add("PA_Complated_Popup.png", 560, 150, "level complete: title ribbon", "popups",
        [](cairo_t* cr) { ribbon(cr, 560, 150, rgb255(236, 64, 90), "Level Complete!"); });
    add("PA_Complated_Reward.png", 360, 150, "level complete: stars", "popups", drawReward);
    add("PA_Complated_Level_Panel.png", 360, 84, "level complete: level number panel", "popups",
        [](cairo_t* cr) { cardPanel(cr, 360, 84, rgb255(40, 96, 200)); });
    add("PA_Complated_Coin_Panel.png", 300, 90, "level complete: reward panel (amount from 0.6 of the width)",
        "popups", [](cairo_t* cr) {
            cardPanel(cr, 300, 90, rgb255(40, 96, 200));
            coinIcon(cr, 110, 45, 30);
        });
    add("PA_Complated_Btn_Coin.png", 380, 110, "level complete: watch a video for 100 more coins", "popups",
        [](cairo_t* cr) {
            // The callback receives (76, 46), the icon spot left of the label, and places the coin
            // from there too, at x = 302. That lies within the room the label may take, so a
            // longer text than "+100" would run into the coin.
            iconTextButton(cr, 380, 110, tone::orange, "+100", [](cairo_t* c, double x, double y) {
                videoIcon(c, x - 8, y, 52, kWhite);
                coinIcon(c, x + 226, y, 20);
            });
        });
    add("PA_Complated_Btn_Continue.png", 340, 104, "level complete: continue to the next level", "popups",
        [](cairo_t* cr) { textButton(cr, 340, 104, tone::green, "Continue"); });

    // Out of moves.
    add("PA_OOM_Popup.png", 580, 700, "out of moves: panel", "popups", drawOomPopup);
    add("PA_OOM_Move.png", 240, 170, "out of moves: +3 moves art", "popups", drawOomMoves);
    add("PA_OOM_Coin.png", 360, 100, "out of moves: buy 3 moves for 150 coins", "popups", [](cairo_t* cr) {
        // As above, the coin right of the label depends on a short text: it sits at 72 + 190 =
        // 262, while the label is centred near 209.
        iconTextButton(cr, 360, 100, tone::green, "150", [](cairo_t* c, double x, double y) {
            text(c, "+3", x, y, 38, kWhite, darker(tone::green, 0.6), 4);
            coinIcon(c, x + 190, y, 20);
        });
    });
    add("PA_OOM_Continue.png", 360, 100, "out of moves: watch a video for 3 moves", "popups", [](cairo_t* cr) {
        iconTextButton(cr, 360, 100, tone::orange, "Free", [](cairo_t* c, double x, double y) {
            videoIcon(c, x - 6, y, 48, kWhite);
        });
    });
    add("PA_Popup_Common_Close.png", 76, 76, "close button of the popups", "popups",
        [](cairo_t* cr) { closeButton(cr, 76); });

    // Settings.
    add("PA_Setting_Popup.png", 580, 720, "settings: panel", "settings", drawSettingsPopup);
    add("PA_Setting_Music_On.png", 130, 130, "settings: music on", "settings",
        [=](cairo_t* cr) { toggleButton(cr, rgb255(150, 90, 230), note, false); });
    add("PA_Setting_Music_Off.png", 130, 130, "settings: music off", "settings",
        [=](cairo_t* cr) { toggleButton(cr, rgb255(150, 90, 230), note, true); });
    add("PA_Setting_Sfx_On.png", 130, 130, "settings: sound effects on", "settings",
        [=](cairo_t* cr) { toggleButton(cr, rgb255(90, 190, 60), speaker, false); });
    add("PA_Setting_Sfx_Off.png", 130, 130, "settings: sound effects off", "settings",
        [=](cairo_t* cr) { toggleButton(cr, rgb255(90, 190, 60), speaker, true); });
    add("PA_Setting_Vibrate_On.png", 130, 130, "settings: vibration on", "settings",
        [=](cairo_t* cr) { toggleButton(cr, rgb255(30, 186, 196), phone, false); });
    add("PA_Setting_Vibrate_Off.png", 130, 130, "settings: vibration off", "settings",
        [=](cairo_t* cr) { toggleButton(cr, rgb255(30, 186, 196), phone, true); });
    add("PA_Setting_Btn_Store.png", 380, 100, "settings: shop button", "settings", [](cairo_t* cr) {
        iconTextButton(cr, 380, 100, rgb255(236, 72, 150), "Shop",
                       [](cairo_t* c, double x, double y) { bagIcon(c, x, y, 46, kWhite); });
    });
    add("PA_Setting_Btn_rate_Us.png", 380, 100, "settings: rate button", "settings", [](cairo_t* cr) {
        iconTextButton(cr, 380, 100, rgb255(255, 170, 20), "Rate Us", [](cairo_t* c, double x, double y) {
            starPath(c, x, y + 2, 24, 11, 5);
            setColor(c, kWhite);
            cairo_fill(c);
        });
    });
    add("PA_Setting_Btn_Home.png", 380, 100, "settings: home button", "settings", [](cairo_t* cr) {
        iconTextButton(cr, 380, 100, rgb255(60, 170, 240), "Home",
                       [](cairo_t* c, double x, double y) { homeIcon(c, x, y, 48, kWhite); });
    });

    // Free coins, video error, rate us, shop.
    add("PA_Video_Popup.png", 560, 564, "free coins: panel (amount written at panel-local 319, 255)", "dialogs",
        drawVideoPopup);
    add("PA_Video_Btn.png", 320, 100, "free coins: watch video button", "dialogs", [](cairo_t* cr) {
        iconTextButton(cr, 320, 100, tone::green, "Watch",
                       [](cairo_t* c, double x, double y) { videoIcon(c, x - 4, y, 46, kWhite); });
    });
    add("Level_VE_Popup.png", 540, 500, "video error: panel", "dialogs", drawVideoError);
    add("Level_VE_Okay.png", 260, 96, "video error: okay button", "dialogs",
        [](cairo_t* cr) { textButton(cr, 260, 96, tone::green, "Okay"); });
    add("PA_RateUs_Popup.png", 560, 600, "rate us: panel", "dialogs", drawRateUs);
    add("PA_RateUs_Btn.png", 320, 100, "rate us: rate button", "dialogs",
        [](cairo_t* cr) { textButton(cr, 320, 100, rgb255(255, 170, 20), "Rate Now"); });
    // The close button is a picture of its own, so the panel leaves its right end empty for it.
    add("PA_Shop_Panel.png", 640, 150, "shop: top panel (balance at 0.18, 0.6; close at 540, 85)", "dialogs",
        drawShopPanel);
    add("PA_Shop_CLose.png", 80, 80, "shop: close button", "dialogs", [](cairo_t* cr) { closeButton(cr, 80); });
}

}  // namespace assetgen
