// Drawing kit of the asset generator (see assetgen_paint.h). Text uses the shipped font file
// through FreeType with fixed rendering options, so pictures do not depend on the machine's
// font configuration.
#include "tools/assets/assetgen_paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/assets/assetgen_font.h"

namespace assetgen {

namespace {
// Paints the shared shapes, buttons, panels, icons and labels of the generated pictures onto a
// cairo context that the caller owns. The path helpers only add to the current path and leave
// filling and stroking to their caller, while the icons save the context, paint in layers from
// back to front and restore it. Coordinates follow cairo, with y growing downward and angles
// growing clockwise on screen. Text takes its font from a face that each thread loads on first
// use, and measuring and drawing share the same font settings so that their widths agree.
constexpr double kPi = 3.14159265358979323846;
}

// Maps 0..255 to the 0..1 that cairo expects; values are not clamped.
RGB rgb255(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
// Straight line between two colours: t = 0 gives a, t = 1 gives b, and a t outside that range
// overshoots.
RGB mix(RGB a, RGB b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Moves each channel towards 1 by the share t: 0.2 with t = 0.5 becomes 0.6.
RGB lighter(RGB c, double t) { return mix(c, {1, 1, 1}, t); }
// Mixing with black scales each channel by 1 - t: 0.8 with t = 0.25 becomes 0.6.
RGB darker(RGB c, double t) { return mix(c, {0, 0, 0}, t); }
void setColor(cairo_t* cr, RGB c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// The numbers are the ones symbolPath uses, so a new colour needs a case in both. An unlisted
// number gives grey here and no symbol there.
RGB pieceColor(int colour) {
    switch (colour) {
        case 1: return rgb255(238, 48, 56);    // red
        case 2: return rgb255(18, 168, 240);   // blue
        case 3: return rgb255(156, 72, 232);   // purple
        case 4: return rgb255(104, 196, 24);   // green
        case 5: return rgb255(246, 58, 160);   // pink
        case 6: return rgb255(255, 196, 18);   // yellow
        default: return rgb255(150, 150, 150);
    }
}

namespace tone {
// These call rgb255 and may be initialised at program start, so another source file's global
// initialisers must not rely on them.
const RGB ink = rgb255(22, 36, 78);
const RGB navy = rgb255(28, 58, 128);
const RGB panel = rgb255(64, 150, 232);
const RGB cream = rgb255(255, 246, 222);
const RGB gold = rgb255(255, 196, 30);
const RGB green = rgb255(76, 196, 44);
const RGB orange = rgb255(255, 140, 30);
const RGB redBtn = rgb255(236, 58, 58);
const RGB sky = rgb255(120, 206, 255);
const RGB metal = rgb255(176, 190, 206);
}  // namespace tone

// Adds a closed rounded rectangle to the path without painting it. The radius is limited to half
// the shorter side: a 100 x 40 box asked for 46 gets 20 and becomes a pill.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    // Without this, cairo_arc would first draw a line from the current point to the start of the
    // arc.
    cairo_new_sub_path(cr);
    // Starts at the top right corner and runs clockwise. The straight edges are the lines cairo
    // adds from the end of one arc to the start of the next; closing the path draws the top edge.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

// Stacks four translucent shapes, the largest first, so the edge is covered once and the middle
// four times. With alpha 0.5 each layer has 0.125, and the middle reaches 1 - 0.875^4, about 0.41,
// a little under the value asked for.
void softShadow(cairo_t* cr, double x, double y, double w, double h, double r, double alpha) {
    for (int i = 4; i >= 1; --i) {
        // The 3 added to y drops the shadow: at i = 4 it reaches 1 above the box but 7 below it.
        roundRect(cr, x - i, y - i + 3, w + 2 * i, h + 2 * i, r + i);
        cairo_set_source_rgba(cr, 0, 0, 0.1, alpha / 4);
        cairo_fill(cr);
    }
}

// Lays body, outline, rim and gloss over each other in that order. The rest of the drawing state
// is restored, but a path the caller had open is consumed, so begin with an empty one.
void glossyBody(cairo_t* cr, double x, double y, double w, double h, double r, RGB base,
                double outline) {
    cairo_save(cr);
    // Body: light at the top, deeper at the bottom.
    roundRect(cr, x, y, w, h, r);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    RGB top = lighter(base, 0.28), bottom = darker(base, 0.22);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // cairo_set_source keeps its own reference, so the pattern can be released while it is still
    // the source. The same holds for the other gradients here.
    cairo_pattern_destroy(g);
    // Outline.
    if (outline > 0) {
        setColor(cr, darker(base, 0.55));
        cairo_set_line_width(cr, outline);
        cairo_stroke(cr);
    } else {
        // The fill above kept its path for the outline. Without an outline it must be dropped, or
        // the rim's stroke would trace the body's edge as well.
        cairo_new_path(cr);
    }
    // Inner rim: a lighter line just inside the outline, brighter at the top.
    double in = outline * 0.5 + 2.0;
    // Half of a stroke lies inside its edge, so an outline of 4 gives an inset of 2 + 2 = 4. The
    // radius shrinks by the same amount to keep the corners parallel, and stops at 0.
    roundRect(cr, x + in, y + in, w - 2 * in, h - 2 * in, std::max(0.0, r - in));
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(rim, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(rim, 0.5, 1, 1, 1, 0.12);
    cairo_pattern_add_color_stop_rgba(rim, 1, 0, 0, 0, 0.12);
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, std::max(1.5, outline * 0.5));
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    // Gloss band over the upper part.
    double gi = in + 2;
    // The gloss covers 42% of the inner height: with h = 100 and an outline of 4, gi is 6 and gh
    // is 88 * 0.42, about 37. The minimum keeps it above zero on very low shapes.
    double gh = std::max(2.0, (h - 2 * gi) * 0.42);
    roundRect(cr, x + gi, y + gi, w - 2 * gi, gh, std::max(0.0, r - gi));
    cairo_pattern_t* gl = cairo_pattern_create_linear(0, y + gi, 0, y + gi + gh);
    cairo_pattern_add_color_stop_rgba(gl, 0, 1, 1, 1, 0.42);
    cairo_pattern_add_color_stop_rgba(gl, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, gl);
    cairo_fill(cr);
    cairo_pattern_destroy(gl);
    cairo_restore(cr);
}

// A textSize of 0 or less derives the size from the height. At h = 100 the lip spans 8 to 100 and
// the face 0 to 90, so 10 units of lip stay visible; the label sits at 45, the middle of the face,
// not of the whole button.
void pillButton(cairo_t* cr, double x, double y, double w, double h, RGB base,
                const std::string& label, double textSize) {
    softShadow(cr, x, y + 2, w, h, h / 2, 0.35);
    // A deeper lip under the face gives the button its thickness.
    roundRect(cr, x, y + h * 0.08, w, h * 0.92, h / 2);
    setColor(cr, darker(base, 0.45));
    cairo_fill(cr);
    glossyBody(cr, x, y, w, h * 0.9, h * 0.45, base, 4);
    if (!label.empty()) {
        double size = textSize > 0 ? textSize : h * 0.42;
        // Shrinks a long label to 80% of the width, which keeps it off the round ends.
        size = fitText(cr, label, size, w * 0.8);
        text(cr, label, x + w / 2, y + h * 0.45, size, {1, 1, 1}, darker(base, 0.6), size * 0.16);
    }
}

// Fills a canvas of w x h from the origin, so translate first to place it elsewhere. The source
// colour and line width are left changed, because the state is not saved here.
void popupPanel(cairo_t* cr, double w, double h, const std::string& title) {
    double m = 10;
    softShadow(cr, m, m, w - 2 * m, h - 2 * m, 46, 0.5);
    glossyBody(cr, m, m, w - 2 * m, h - 2 * m, 46, tone::panel, 6);
    // Inner cream sheet.
    double top = title.empty() ? 34 : 120;
    // With a title the sheet starts at 120, leaving a strip above it for the text centred at 68;
    // without one it starts at 34, the same margin as on the other sides.
    roundRect(cr, 34, top, w - 68, h - top - 34, 30);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, h - 34);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.80, 0.93, 1.0);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.62, 0.83, 0.99);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, darker(tone::panel, 0.35));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    if (!title.empty()) {
        // The title starts at 56 and shrinks until it fits: a panel 600 wide allows 440.
        double size = fitText(cr, title, 56, w - 160);
        text(cr, title, w / 2, 68, size, {1, 1, 1}, tone::ink, 7);
    }
}

// Alternates outer and inner corners: 5 points give 10 corners, 36 degrees apart. Rotation is the
// angle of the first tip, where 0 points right and -pi/2 points up.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double a = rotation + i * kPi / points;
        double r = (i % 2 == 0) ? outer : inner;
        double px = cx + r * std::cos(a), py = cy + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, px, py); else cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
}

// Runs from the bottom point up the left side to the notch, then mirrors that down the right. With
// s = 100 the point lies 46 below the centre and the notch 28 above it.
void heartPath(cairo_t* cr, double cx, double cy, double s) {
    // Two lobes and a point, sized to fit an s x s box.
    double top = cy - s * 0.30;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.46);
    cairo_curve_to(cr, cx - s * 0.18, cy + s * 0.28, cx - s * 0.5, cy + s * 0.08, cx - s * 0.5, top + s * 0.06);
    cairo_curve_to(cr, cx - s * 0.5, top - s * 0.22, cx - s * 0.12, top - s * 0.26, cx, top + s * 0.02);
    cairo_curve_to(cr, cx + s * 0.12, top - s * 0.26, cx + s * 0.5, top - s * 0.22, cx + s * 0.5, top + s * 0.06);
    cairo_curve_to(cr, cx + s * 0.5, cy + s * 0.08, cx + s * 0.18, cy + s * 0.28, cx, cy + s * 0.46);
    cairo_close_path(cr);
}

// Only adds to the path, so the caller can fill and outline the same shape. An unknown colour adds
// nothing, and a fill after it paints nothing if the path was empty.
void symbolPath(cairo_t* cr, int colour, double cx, double cy, double s) {
    switch (colour) {
        case 1:  // circle
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, s * 0.42, 0, 2 * kPi);
            break;
        case 2:  // square
            roundRect(cr, cx - s * 0.38, cy - s * 0.38, s * 0.76, s * 0.76, s * 0.1);
            break;
        case 3: {  // triangle
            // With s = 100 the apex lies about 48 above the centre and the base about 32 below.
            double r = s * 0.52;
            cairo_new_sub_path(cr);
            cairo_move_to(cr, cx, cy - r * 0.92);
            cairo_line_to(cr, cx + r * 0.92, cy + r * 0.62);
            cairo_line_to(cr, cx - r * 0.92, cy + r * 0.62);
            cairo_close_path(cr);
            break;
        }
        case 4: {  // plus
            // a is how far an arm reaches and b is half its thickness: s = 100 gives a plus 88
            // across with arms 30 thick.
            double a = s * 0.44, b = s * 0.15;
            cairo_new_sub_path(cr);
            cairo_move_to(cr, cx - b, cy - a);
            cairo_line_to(cr, cx + b, cy - a);
            cairo_line_to(cr, cx + b, cy - b);
            cairo_line_to(cr, cx + a, cy - b);
            cairo_line_to(cr, cx + a, cy + b);
            cairo_line_to(cr, cx + b, cy + b);
            cairo_line_to(cr, cx + b, cy + a);
            cairo_line_to(cr, cx - b, cy + a);
            cairo_line_to(cr, cx - b, cy + b);
            cairo_line_to(cr, cx - a, cy + b);
            cairo_line_to(cr, cx - a, cy - b);
            cairo_line_to(cr, cx - b, cy - b);
            cairo_close_path(cr);
            break;
        }
        case 5:  // heart
            heartPath(cr, cx, cy, s * 0.92);
            break;
        case 6:  // star
            // With a tip pointing straight up, a five-pointed star reaches 0.5 s above its middle
            // but only about 0.4 s below, so the small shift down centres it better.
            starPath(cr, cx, cy + s * 0.04, s * 0.5, s * 0.22, 5);
            break;
        default:
            break;
    }
}

// alpha scales all three layers together, so the symbol fades as one: at 0.5 the face is drawn
// with 0.48.
void colourSymbol(cairo_t* cr, int colour, double cx, double cy, double s, double alpha) {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // A carved look: dark shadow offset down, then the white face.
    symbolPath(cr, colour, cx, cy + s * 0.06, s);
    setColor(cr, darker(pieceColor(colour), 0.5), 0.55 * alpha);
    cairo_fill(cr);
    symbolPath(cr, colour, cx, cy, s);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.96 * alpha);
    cairo_fill_preserve(cr);
    // The path is still the face's, kept by the fill, so the outline follows it and not the
    // shadow.
    setColor(cr, darker(pieceColor(colour), 0.35), alpha);
    cairo_set_line_width(cr, std::max(1.5, s * 0.05));
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The darker disc below is offset by 0.08 r and shows as a thick lower edge. Allow for it and for
// the outline: the coin extends a little beyond r.
void coinIcon(cairo_t* cr, double cx, double cy, double r) {
    cairo_save(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy + r * 0.08, r, 0, 2 * kPi);
    setColor(cr, rgb255(196, 112, 0));
    cairo_fill(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    // The small start circle sits up and left, its centre 0.5 r from the middle. It must stay
    // inside the outer circle, or the gradient would no longer cover the whole disc.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.4, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.96, 0.6);
    cairo_pattern_add_color_stop_rgb(g, 0.6, 1.0, 0.78, 0.12);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.93, 0.58, 0.0);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, rgb255(150, 80, 0));
    cairo_set_line_width(cr, std::max(1.5, r * 0.1));
    cairo_stroke(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r * 0.68, 0, 2 * kPi);
    setColor(cr, rgb255(214, 130, 0), 0.8);
    cairo_set_line_width(cr, std::max(1.0, r * 0.07));
    cairo_stroke(cr);
    starPath(cr, cx, cy + r * 0.03, r * 0.45, r * 0.2, 5);
    setColor(cr, rgb255(255, 248, 190));
    cairo_fill_preserve(cr);
    setColor(cr, rgb255(200, 110, 0));
    cairo_set_line_width(cr, std::max(1.0, r * 0.05));
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The body spans -0.5 s to 0.22 s and the lens 0.26 s to 0.5 s, which leaves a narrow gap between
// them and makes the icon s wide.
void videoIcon(cairo_t* cr, double cx, double cy, double s, RGB fill) {
    cairo_save(cr);
    roundRect(cr, cx - s * 0.5, cy - s * 0.34, s * 0.72, s * 0.68, s * 0.12);
    setColor(cr, fill);
    cairo_fill(cr);
    cairo_move_to(cr, cx + s * 0.26, cy - s * 0.06);
    cairo_line_to(cr, cx + s * 0.5, cy - s * 0.26);
    cairo_line_to(cr, cx + s * 0.5, cy + s * 0.26);
    cairo_line_to(cr, cx + s * 0.26, cy + s * 0.06);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The play mark's corners average to about -0.15 s, close to the body's middle at -0.14 s
    // rather than that of the whole icon.
    cairo_move_to(cr, cx - s * 0.24, cy - s * 0.18);
    cairo_line_to(cr, cx + s * 0.04, cy);
    cairo_line_to(cr, cx - s * 0.24, cy + s * 0.18);
    cairo_close_path(cr);
    setColor(cr, darker(fill, 0.6));
    cairo_fill(cr);
    cairo_restore(cr);
}

void gearIcon(cairo_t* cr, double cx, double cy, double r, RGB fill) {
    cairo_save(cr);
    int teeth = 8;
    cairo_new_sub_path(cr);
    for (int i = 0; i < teeth * 4; ++i) {
        // Each of the 8 teeth has four corners, 32 in all, 11.25 degrees apart. Starting half a
        // step back puts corners 0 and 1 at -5.6 and +5.6 degrees, so the first tooth is centred
        // on angle 0.
        double a = i * 2 * kPi / (teeth * 4) - kPi / (teeth * 4);
        double rr = (i % 4 == 0 || i % 4 == 1) ? r : r * 0.76;
        if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    // Runs against the direction of the outline, so under cairo's default winding rule the two
    // cancel and the hub stays an open hole. A plain cairo_arc would fill it.
    cairo_arc_negative(cr, cx, cy, r * 0.32, 2 * kPi, 0);
    cairo_close_path(cr);
    setColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The right head and stem stand 0.1 s higher than the left ones, and the beam slants by the same
// amount to join them.
void noteIcon(cairo_t* cr, double cx, double cy, double s, RGB fill) {
    cairo_save(cr);
    setColor(cr, fill);
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx - s * 0.22, cy + s * 0.28);
    // Points are transformed as they are added to the path, so the head is an ellipse and stays
    // one after the restore; the fill then runs in normal coordinates.
    cairo_scale(cr, 1.25, 1.0);
    cairo_arc(cr, 0, 0, s * 0.14, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx + s * 0.24, cy + s * 0.18);
    cairo_scale(cr, 1.25, 1.0);
    cairo_arc(cr, 0, 0, s * 0.14, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - s * 0.08, cy - s * 0.38, s * 0.07, s * 0.68);
    cairo_rectangle(cr, cx + s * 0.38, cy - s * 0.48, s * 0.07, s * 0.68);
    cairo_fill(cr);
    cairo_move_to(cr, cx - s * 0.08, cy - s * 0.38);
    cairo_line_to(cr, cx + s * 0.45, cy - s * 0.48);
    cairo_line_to(cr, cx + s * 0.45, cy - s * 0.34);
    cairo_line_to(cr, cx - s * 0.08, cy - s * 0.24);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The waves reach 0.52 s to the right, plus half a line width, while the speaker itself ends at
// 0.02 s. Without them the drawing is therefore heavy on the left of cx.
void speakerIcon(cairo_t* cr, double cx, double cy, double s, RGB fill, bool waves) {
    cairo_save(cr);
    setColor(cr, fill);
    cairo_move_to(cr, cx - s * 0.45, cy - s * 0.14);
    cairo_line_to(cr, cx - s * 0.25, cy - s * 0.14);
    cairo_line_to(cr, cx + s * 0.02, cy - s * 0.38);
    cairo_line_to(cr, cx + s * 0.02, cy + s * 0.38);
    cairo_line_to(cr, cx - s * 0.25, cy + s * 0.14);
    cairo_line_to(cr, cx - s * 0.45, cy + s * 0.14);
    cairo_close_path(cr);
    cairo_fill(cr);
    if (waves) {
        cairo_set_line_width(cr, s * 0.08);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 1; i <= 2; ++i) {
            cairo_new_sub_path(cr);
            // Gives radii of 0.32 s and 0.48 s, each open 0.8 radians above and below the
            // horizontal.
            cairo_arc(cr, cx + s * 0.04, cy, s * (0.16 + 0.16 * i), -0.8, 0.8);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

void phoneVibrateIcon(cairo_t* cr, double cx, double cy, double s, RGB fill) {
    cairo_save(cr);
    setColor(cr, fill);
    roundRect(cr, cx - s * 0.2, cy - s * 0.38, s * 0.4, s * 0.76, s * 0.08);
    cairo_fill(cr);
    roundRect(cr, cx - s * 0.14, cy - s * 0.3, s * 0.28, s * 0.52, s * 0.03);
    // Translucent black darkens whatever fill was chosen, so the screen needs no colour of its
    // own.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);
    setColor(cr, fill);
    cairo_set_line_width(cr, s * 0.06);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int side = -1; side <= 1; side += 2) {
        for (int i = 0; i < 2; ++i) {
            // side mirrors the marks left and right. The inner mark sits at 0.3 s with a half
            // height of 0.2 s, the outer at 0.42 s with 0.15 s, and both bend outward by 0.04 s in
            // the middle.
            double x = cx + side * s * (0.3 + 0.12 * i);
            cairo_move_to(cr, x, cy - s * (0.2 - 0.05 * i));
            cairo_line_to(cr, x + side * s * 0.04, cy);
            cairo_line_to(cr, x, cy + s * (0.2 - 0.05 * i));
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

// Roof, walls and door are one outline. The door is a notch 0.18 s wide, open at the bottom, so
// the background shows through it.
void homeIcon(cairo_t* cr, double cx, double cy, double s, RGB fill) {
    cairo_save(cr);
    setColor(cr, fill);
    cairo_move_to(cr, cx, cy - s * 0.42);
    cairo_line_to(cr, cx + s * 0.46, cy);
    cairo_line_to(cr, cx + s * 0.32, cy);
    cairo_line_to(cr, cx + s * 0.32, cy + s * 0.38);
    cairo_line_to(cr, cx + s * 0.09, cy + s * 0.38);
    cairo_line_to(cr, cx + s * 0.09, cy + s * 0.14);
    cairo_line_to(cr, cx - s * 0.09, cy + s * 0.14);
    cairo_line_to(cr, cx - s * 0.09, cy + s * 0.38);
    cairo_line_to(cr, cx - s * 0.32, cy + s * 0.38);
    cairo_line_to(cr, cx - s * 0.32, cy);
    cairo_line_to(cr, cx - s * 0.46, cy);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

void bagIcon(cairo_t* cr, double cx, double cy, double s, RGB fill) {
    cairo_save(cr);
    setColor(cr, fill);
    cairo_set_line_width(cr, s * 0.08);
    cairo_new_sub_path(cr);
    // The upper half circle forms the handle. Its ends lie 0.02 s below the top edge of the bag,
    // so the body drawn next joins them without a gap.
    cairo_arc(cr, cx, cy - s * 0.14, s * 0.18, kPi, 2 * kPi);
    cairo_stroke(cr);
    roundRect(cr, cx - s * 0.38, cy - s * 0.16, s * 0.76, s * 0.56, s * 0.1);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The shackle comes first because the body must cover the lower ends of its legs, which run 0.07 s
// past the body's top edge.
void padlockIcon(cairo_t* cr, double cx, double cy, double s, RGB body) {
    cairo_save(cr);
    // Shackle.
    cairo_set_line_width(cr, s * 0.13);
    cairo_new_sub_path(cr);
    // The arc ends on the right and continues into the right leg; the left leg is a separate piece
    // that starts with its own move.
    cairo_arc(cr, cx, cy - s * 0.08, s * 0.22, kPi, 2 * kPi);
    cairo_line_to(cr, cx + s * 0.22, cy + s * 0.05);
    cairo_move_to(cr, cx - s * 0.22, cy + s * 0.05);
    cairo_line_to(cr, cx - s * 0.22, cy - s * 0.08);
    setColor(cr, darker(tone::metal, 0.45));
    cairo_set_line_width(cr, s * 0.19);
    // The same path is stroked twice. The dark 0.19 s line under the light 0.1 s one leaves a dark
    // border of 0.045 s on each side.
    cairo_stroke_preserve(cr);
    setColor(cr, lighter(tone::metal, 0.2));
    cairo_set_line_width(cr, s * 0.1);
    cairo_stroke(cr);
    glossyBody(cr, cx - s * 0.36, cy - s * 0.02, s * 0.72, s * 0.5, s * 0.1, body, std::max(1.5, s * 0.06));
    // Keyhole.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy + s * 0.17, s * 0.07, 0, 2 * kPi);
    // Circle and wedge overlap but run in the same direction, so one fill joins them into a solid
    // keyhole.
    cairo_move_to(cr, cx - s * 0.04, cy + s * 0.2);
    cairo_line_to(cr, cx + s * 0.04, cy + s * 0.2);
    cairo_line_to(cr, cx + s * 0.06, cy + s * 0.36);
    cairo_line_to(cr, cx - s * 0.06, cy + s * 0.36);
    cairo_close_path(cr);
    setColor(cr, darker(body, 0.65));
    cairo_fill(cr);
    cairo_restore(cr);
}

void bombIcon(cairo_t* cr, double cx, double cy, double r) {
    cairo_save(cr);
    // Fuse and spark.
    cairo_set_line_width(cr, r * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, rgb255(120, 80, 40));
    cairo_move_to(cr, cx + r * 0.5, cy - r * 0.75);
    cairo_curve_to(cr, cx + r * 0.7, cy - r * 1.05, cx + r * 0.95, cy - r * 1.0, cx + r * 1.0, cy - r * 1.2);
    cairo_stroke(cr);
    starPath(cr, cx + r * 1.0, cy - r * 1.22, r * 0.3, r * 0.12, 8);
    setColor(cr, rgb255(255, 220, 60));
    cairo_fill(cr);
    starPath(cr, cx + r * 1.0, cy - r * 1.22, r * 0.16, r * 0.07, 8);
    setColor(cr, rgb255(255, 255, 220));
    cairo_fill(cr);
    // Cap.
    roundRect(cr, cx + r * 0.22, cy - r * 0.95, r * 0.5, r * 0.4, r * 0.08);
    setColor(cr, darker(tone::metal, 0.3));
    cairo_fill(cr);
    // Jelly body: a wobbly pink sphere.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.75, 0.9);
    cairo_pattern_add_color_stop_rgb(g, 0.55, 0.93, 0.2, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.6, 0.05, 0.35);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, rgb255(110, 10, 60));
    cairo_set_line_width(cr, r * 0.07);
    cairo_stroke(cr);
    cairo_new_sub_path(cr);
    // The highlight is a circle turned and flattened by the transform. The restore comes before
    // the fill and does not change the points already added.
    cairo_save(cr);
    cairo_translate(cr, cx - r * 0.38, cy - r * 0.42);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 1.0, 0.55);
    cairo_arc(cr, 0, 0, r * 0.28, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_fill(cr);
    cairo_restore(cr);
}

// turn is in radians. The teeth repeat every 30 degrees but the three marks only every 120, so a
// looping animation has to cover 120 degrees to close without a jump.
void sawIcon(cairo_t* cr, double cx, double cy, double r, double turn, RGB fill) {
    cairo_save(cr);
    int teeth = 12;
    cairo_new_sub_path(cr);
    for (int i = 0; i < teeth; ++i) {
        double a0 = turn + i * 2 * kPi / teeth;
        // A tooth climbs over 70% of its 30 degrees and drops over the remaining 9, which makes it
        // lean in the direction of growing angles. a2 equals the next tooth's a0, so the outline
        // has no gaps.
        double a1 = a0 + 2 * kPi / teeth * 0.7;
        double a2 = a0 + 2 * kPi / teeth;
        if (i == 0) cairo_move_to(cr, cx + r * 0.78 * std::cos(a0), cy + r * 0.78 * std::sin(a0));
        cairo_line_to(cr, cx + r * std::cos(a1), cy + r * std::sin(a1));
        cairo_line_to(cr, cx + r * 0.78 * std::cos(a2), cy + r * 0.78 * std::sin(a2));
    }
    cairo_close_path(cr);
    // The gradient does not use turn, so the light stays at the upper left while the blade
    // rotates.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
    RGB hi = lighter(fill, 0.6), lo = darker(fill, 0.25);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, darker(fill, 0.6));
    cairo_set_line_width(cr, std::max(1.0, r * 0.06));
    cairo_stroke(cr);
    // Hub and three slots, turned with the blade so frames read as spinning.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r * 0.26, 0, 2 * kPi);
    setColor(cr, darker(fill, 0.5));
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        double a = turn + i * 2 * kPi / 3;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + r * 0.52 * std::cos(a), cy + r * 0.52 * std::sin(a), r * 0.1, 0, 2 * kPi);
        setColor(cr, darker(fill, 0.45));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// The red line of 0.09 s lies on a white one of 0.16 s along the same path, leaving a white border
// of 0.035 s that sets the slash off from the icon beneath.
void offSlash(cairo_t* cr, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - s * 0.36, cy - s * 0.36);
    cairo_line_to(cr, cx + s * 0.36, cy + s * 0.36);
    cairo_set_line_width(cr, s * 0.16);
    setColor(cr, rgb255(255, 255, 255));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, s * 0.09);
    setColor(cr, rgb255(226, 30, 40));
    cairo_stroke(cr);
    cairo_restore(cr);
}

namespace {

// One FreeType face per thread: cairo locks faces internally, but a private face per thread
// keeps the generator free of shared mutable state.
cairo_font_face_t* gameFontFace() {
    struct Holder {
        FT_Library lib = nullptr;
        FT_Face face = nullptr;
        cairo_font_face_t* cairoFace = nullptr;
        // If this throws, the thread has no holder and the next call tries again, so each text
        // drawing on that thread fails with the same message.
        Holder() {
            if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType failed to start");
            std::string path = fontSourcePath();
            if (FT_New_Face(lib, path.c_str(), 0, &face) != 0)
                throw std::runtime_error(path + ": cannot be read as a font");
            // Cairo's face only refers to the FreeType face and does not take it over, so both are
            // kept here.
            cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
        }
        ~Holder() {
            // Released in reverse order of creation: cairo's face uses the FreeType face, and that
            // face belongs to the library.
            cairo_font_face_destroy(cairoFace);
            FT_Done_Face(face);
            FT_Done_FreeType(lib);
        }
    };
    // Built on a thread's first text and destroyed when the thread ends, so threads that draw no
    // text load nothing.
    thread_local Holder holder;
    return holder.cairoFace;
}

// Changes the font of the context, so callers wrap it in a save and a restore.
void useFont(cairo_t* cr, double size) {
    cairo_set_font_face(cr, gameFontFace());
    cairo_set_font_size(cr, size);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    // With hinting off, outlines and advances scale smoothly with the size instead of snapping to
    // whole pixels, so fitText sees the width shrink steadily.
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

}  // namespace

// Returns the advance, which includes the space around the glyphs, not the width of the ink. An
// outline added by text is not counted either.
double textWidth(cairo_t* cr, const std::string& s, double size) {
    cairo_save(cr);
    useFont(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_restore(cr);
    return e.x_advance;
}

// Steps down by 1 until the text fits or the size is 8 or less. A long text can therefore still be
// wider than maxWidth, and a start of 8 or less comes back unchanged.
double fitText(cairo_t* cr, const std::string& s, double size, double maxWidth) {
    while (size > 8 && textWidth(cr, s, size) > maxWidth) size -= 1;
    return size;
}

// Centres the text on cx by its advance and on cy by the height of a capital H. The letters of s
// play no part in the vertical position, so labels with and without descenders share a baseline.
void text(cairo_t* cr, const std::string& s, double cx, double cy, double size, RGB fill,
          RGB outline, double outlineWidth) {
    cairo_save(cr);
    useFont(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_text_extents_t cap;
    cairo_text_extents(cr, "H", &cap);
    // y is the baseline: with capitals 30 high and cy = 100 it lies at 115, and the capitals span
    // 85 to 115.
    double x = cx - e.x_advance / 2, y = cy + cap.height / 2;
    cairo_move_to(cr, x, y);
    // Glyphs become a path, because text shown directly could not be outlined.
    cairo_text_path(cr, s.c_str());
    if (outlineWidth > 0) {
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        setColor(cr, outline);
        // The stroke is centred on the glyph edge and the fill painted afterwards hides its inner
        // half. Doubling the width leaves outlineWidth visible outside; stroking after the fill
        // would thin the letters.
        cairo_set_line_width(cr, outlineWidth * 2);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace assetgen
