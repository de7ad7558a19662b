// Board pictures: the grid square, blocks of every length, axis and colour, the cutters of every
// side (one-colour, right-half and left-half forms, their jaws and animated fronts), the Box
// Eater, robots, keys, chains, padlocks and the invisible collision dummies.
#include <cmath>
#include <string>

#include "tools/assets/assetgen.h"
#include "tools/assets/assetgen_layout.h"
#include "tools/assets/assetgen_paint.h"

namespace assetgen {

namespace {

using namespace layout;
constexpr double kPi = 3.14159265358979323846;

std::string fmt(const char* pattern, int a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}
std::string fmt(const char* pattern, int a, int b) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

const auto picture = makePicture;

const char* kColourWord[7] = {"", "red", "blue", "purple", "green", "pink", "yellow"};
const char* kSideWord[5] = {"", "top", "right", "bottom", "left"};

// ---- grid square -------------------------------------------------------------------------

void drawSquare(cairo_t* cr) {
    // Tiles edge to edge: a soft inset well with a light rim, so the grid reads as a tray.
    cairo_rectangle(cr, 0, 0, kCell, kCell);
    setColor(cr, rgb255(40, 78, 150));
    cairo_fill(cr);
    roundRect(cr, 3, 3, kCell - 6, kCell - 6, 14);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 3, 0, kCell - 3);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.70, 0.84, 0.98);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.84, 0.93, 1.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Inner shadow along the top edge.
    roundRect(cr, 3, 3, kCell - 6, kCell - 6, 14);
    cairo_pattern_t* s = cairo_pattern_create_linear(0, 3, 0, 20);
    cairo_pattern_add_color_stop_rgba(s, 0, 0.1, 0.2, 0.45, 0.35);
    cairo_pattern_add_color_stop_rgba(s, 1, 0.1, 0.2, 0.45, 0.0);
    cairo_set_source(cr, s);
    cairo_fill(cr);
    cairo_pattern_destroy(s);
}

// ---- blocks ------------------------------------------------------------------------------

void axisChevron(cairo_t* cr, double cx, double cy, double angle, RGB c) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, -7, 3);
    cairo_line_to(cr, 0, -4);
    cairo_line_to(cr, 7, 3);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, c, 0.75);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawBlock(cairo_t* cr, int cells, int axis, int colour) {
    bool vertical = axis == 1;
    double w = vertical ? kBlockShort : blockLong(cells);
    double h = vertical ? blockLong(cells) : kBlockShort;
    RGB c = pieceColor(colour);
    glossyBody(cr, 2, 2, w - 4, h - 4, 22, c, 4);
    // One symbol per cell keeps the colour readable whatever the length.
    for (int k = 0; k < cells; ++k) {
        double along = kCell / 2.0 - kBlockGap + k * kCell;
        double cx = vertical ? w / 2 : along, cy = vertical ? along : h / 2;
        colourSymbol(cr, colour, cx, cy + 1, 42);
    }
    // Chevrons at both ends show the axis the block slides along.
    RGB tip = lighter(c, 0.75);
    if (vertical) {
        axisChevron(cr, w / 2, 11, 0, tip);
        axisChevron(cr, w / 2, h - 11, kPi, tip);
    } else {
        axisChevron(cr, 11, h / 2, -kPi / 2, tip);
        axisChevron(cr, w - 11, h / 2, kPi / 2, tip);
    }
}

// ---- cutters -----------------------------------------------------------------------------

struct Pt {
    double x, y;
};
// Jaw centre in cairo pixels of the machine picture (the layout fractions are y-up).
Pt jawCentre(int side, bool mirrored) {
    const JawBox& j = kJaw[side];
    double fx = mirrored ? 1.0 - j.fx : j.fx;
    return {fx * 100.0, (1.0 - j.fy) * 100.0};
}
bool horizontalSide(int side) { return side == 1 || side == 3; }

// Symbol places: one-colour centre, and the two halves of a two-colour cutter.
Pt symbolSpot(int side) {
    switch (side) {
        case 1: return {50, 30};
        case 3: return {50, 70};
        default: return {50, 42};
    }
}
Pt halfSymbolSpot(int side, bool leftHalf) {
    if (horizontalSide(side)) return {leftHalf ? 28.0 : 72.0, side == 1 ? 30.0 : 70.0};
    return {50, leftHalf ? 26.0 : 66.0};
}
// The left half of a two-colour cutter: x < 50 on the top and bottom sides, the upper half
// (y < 50) on the right and left sides, so that both colours face the board.
void clipHalf(cairo_t* cr, int side, bool leftHalf, double w, double h) {
    if (horizontalSide(side)) cairo_rectangle(cr, leftHalf ? 0 : w / 2, 0, w / 2, h);
    else cairo_rectangle(cr, 0, leftHalf ? 0 : h / 2, w, h / 2);
    cairo_clip(cr);
}

void jawRecess(cairo_t* cr, int side, bool mirrored) {
    const JawBox& j = kJaw[side];
    Pt c = jawCentre(side, mirrored);
    double w = j.w * 100.0 / kMachine, h = j.h * 100.0 / kMachine;
    roundRect(cr, c.x - w / 2 + 3, c.y - h / 2 + 3, w - 6, h - 6, 8);
    setColor(cr, rgb255(24, 30, 52), 0.85);
    cairo_fill(cr);
}

// Cutter art is laid out on a 100-unit square.
void artSpace(cairo_t* cr) { cairo_scale(cr, kMachine / 100.0, kMachine / 100.0); }

void machineBody(cairo_t* cr, int side, RGB c) {
    softShadow(cr, 7, 7, 86, 86, 20, 0.3);
    glossyBody(cr, 6, 6, 88, 88, 20, c, 4);
    jawRecess(cr, side, false);
    if (!horizontalSide(side)) {
        // The cutters of the right and left sides may face either way on a mirrored board:
        // the far recess is drawn as a vent so the body looks the same from both sides.
        jawRecess(cr, side, true);
        Pt v = jawCentre(side, true);
        for (int k = -2; k <= 2; ++k) {
            cairo_move_to(cr, v.x - 8, v.y + k * 11);
            cairo_line_to(cr, v.x + 8, v.y + k * 11);
        }
        setColor(cr, lighter(c, 0.2), 0.7);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

void drawMachineOne(cairo_t* cr, int side, int colour) {
    artSpace(cr);
    machineBody(cr, side, pieceColor(colour));
    Pt s = symbolSpot(side);
    colourSymbol(cr, colour, s.x, s.y, horizontalSide(side) ? 32 : 28);
}

void drawMachineRight(cairo_t* cr, int side, int colour) {
    artSpace(cr);
    machineBody(cr, side, pieceColor(colour));
    Pt s = halfSymbolSpot(side, false);
    colourSymbol(cr, colour, s.x, s.y, 24);
}

void drawMachineLeft(cairo_t* cr, int side, int colour) {
    artSpace(cr);
    cairo_save(cr);
    clipHalf(cr, side, true, 100, 100);
    machineBody(cr, side, pieceColor(colour));
    Pt s = halfSymbolSpot(side, true);
    colourSymbol(cr, colour, s.x, s.y, 24);
    cairo_restore(cr);
    // White seam between the halves.
    if (horizontalSide(side)) {
        cairo_move_to(cr, 50, 8);
        cairo_line_to(cr, 50, 92);
    } else {
        cairo_move_to(cr, 8, 50);
        cairo_line_to(cr, 92, 50);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// A cutter's emblem, drawn by the game above the robots so that a robot standing guard never
// hides which colour the cutter takes: the cutter's symbol on a disc of its colour, ringed so it
// reads on the robot as well as on the cutter, at the very spot of the symbol in the base.
void emblem(cairo_t* cr, int colour, Pt at, double size) {
    const double r = size * 0.5 + 5;
    cairo_new_sub_path(cr);
    cairo_arc(cr, at.x, at.y, r + 1.5, 0, 2 * kPi);
    setColor(cr, darker(pieceColor(colour), 0.45));
    cairo_fill(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, at.x, at.y, r, 0, 2 * kPi);
    setColor(cr, pieceColor(colour));
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    colourSymbol(cr, colour, at.x, at.y, size);
}

void drawEmblemOne(cairo_t* cr, int side, int colour) {
    artSpace(cr);
    emblem(cr, colour, symbolSpot(side), horizontalSide(side) ? 32 : 28);
}

void drawEmblemHalf(cairo_t* cr, int side, int colour, bool leftHalf) {
    artSpace(cr);
    emblem(cr, colour, halfSymbolSpot(side, leftHalf), 24);
}

// Jaw frame f: 1 closed ... 4 open. Two doors slide apart along the jaw's long axis and show the
// blades behind. The first door takes `colourA` (left/upper), the second `colourB`.
void drawJaw(cairo_t* cr, int side, int frame, int colourA, int colourB) {
    const JawBox& j = kJaw[side];
    double w = j.w, h = j.h;
    bool wide = horizontalSide(side);
    roundRect(cr, 1, 1, w - 2, h - 2, 9);
    setColor(cr, rgb255(18, 22, 40));
    cairo_fill_preserve(cr);
    setColor(cr, rgb255(10, 12, 24));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Blades: a row of steel teeth along the long axis.
    int teeth = 6;
    for (int k = 0; k < teeth; ++k) {
        double t0 = (k + 0.1) / teeth, t1 = (k + 0.5) / teeth, t2 = (k + 0.9) / teeth;
        // Teeth point out of the cutter, towards the board.
        bool flip = side == 1 || side == 4;
        if (wide) {
            double base = flip ? h * 0.22 : h * 0.78, tip = flip ? h * 0.75 : h * 0.25;
            cairo_move_to(cr, 4 + t0 * (w - 8), base);
            cairo_line_to(cr, 4 + t1 * (w - 8), tip);
            cairo_line_to(cr, 4 + t2 * (w - 8), base);
        } else {
            double base = flip ? w * 0.22 : w * 0.78, tip = flip ? w * 0.75 : w * 0.25;
            cairo_move_to(cr, base, 4 + t0 * (h - 8));
            cairo_line_to(cr, tip, 4 + t1 * (h - 8));
            cairo_line_to(cr, base, 4 + t2 * (h - 8));
        }
        cairo_close_path(cr);
    }
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.97, 1.0);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.62, 0.72);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Doors.
    double closed = (4 - frame) / 3.0;  // 1 closed, 0 open
    double len = (wide ? w : h) / 2.0 * closed;
    if (len > 0.5) {
        for (int d = 0; d < 2; ++d) {
            RGB c = darker(pieceColor(d == 0 ? colourA : colourB), 0.12);
            double x, y, dw, dh;
            if (wide) {
                dw = len; dh = h - 4; y = 2;
                x = d == 0 ? 2 : w - 2 - len;
            } else {
                dw = w - 4; dh = len; x = 2;
                y = d == 0 ? 2 : h - 2 - len;
            }
            cairo_save(cr);
            roundRect(cr, x, y, dw, dh, 6);
            cairo_clip_preserve(cr);
            setColor(cr, c);
            cairo_fill(cr);
            // Diagonal stripes mark the door as a moving part.
            for (double s = -60; s < 140; s += 12) {
                cairo_move_to(cr, s, 0);
                cairo_line_to(cr, s + 40, 80);
            }
            cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
            cairo_restore(cr);
            roundRect(cr, x, y, dw, dh, 6);
            setColor(cr, darker(c, 0.5));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    }
}

void drawJawHalf(cairo_t* cr, int side, int frame, int colour, bool leftHalf) {
    const JawBox& j = kJaw[side];
    cairo_save(cr);
    clipHalf(cr, side, leftHalf, j.w, j.h);
    drawJaw(cr, side, frame, colour, colour);
    cairo_restore(cr);
}

// Animated front, shared by every colour: lamps that pulse and a glint that sweeps across.
void drawMachineFront(cairo_t* cr, int side, int frame) {
    artSpace(cr);
    cairo_save(cr);
    roundRect(cr, 8, 8, 84, 84, 18);
    cairo_clip(cr);
    double sweep = -50 + frame * 22.0;
    cairo_move_to(cr, sweep, 0);
    cairo_line_to(cr, sweep + 16, 0);
    cairo_line_to(cr, sweep + 46, 100);
    cairo_line_to(cr, sweep + 30, 100);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_fill(cr);
    cairo_restore(cr);
    std::vector<Pt> lamps;
    if (side == 1) lamps = {{18, 18}, {82, 18}};
    else if (side == 3) lamps = {{18, 82}, {82, 82}};
    else lamps = {{32, 85}, {50, 85}, {68, 85}};
    for (size_t k = 0; k < lamps.size(); ++k) {
        double phase = std::fmod((frame - 1) / 6.0 + k / double(lamps.size()), 1.0);
        double glow = 0.35 + 0.65 * (0.5 + 0.5 * std::cos(2 * kPi * phase));
        cairo_new_sub_path(cr);
        cairo_arc(cr, lamps[k].x, lamps[k].y, 6.5, 0, 2 * kPi);
        setColor(cr, rgb255(30, 36, 60), 0.8);
        cairo_fill(cr);
        cairo_pattern_t* g = cairo_pattern_create_radial(lamps[k].x, lamps[k].y, 0, lamps[k].x, lamps[k].y, 5);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.85, glow);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.6, 1.0, 0.9, glow * 0.5);
        cairo_new_sub_path(cr);
        cairo_arc(cr, lamps[k].x, lamps[k].y, 5, 0, 2 * kPi);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

// ---- Box Eater ---------------------------------------------------------------------------

// Unit vector from the cutter towards the board, in cairo pixels.
Pt towardBoard(int side) {
    switch (side) {
        case 1: return {0, 1};
        case 2: return {-1, 0};
        case 3: return {0, -1};
        default: return {1, 0};
    }
}

void drawEaterBack(cairo_t* cr, int side) {
    double s = kBoxEater;
    softShadow(cr, 6, 6, s - 12, s - 12, 24, 0.4);
    glossyBody(cr, 6, 6, s - 12, s - 12, 24, rgb255(70, 78, 100), 4);
    // Hazard stripes round the rim.
    cairo_save(cr);
    roundRect(cr, 12, 12, s - 24, s - 24, 18);
    roundRect(cr, 22, 22, s - 44, s - 44, 12);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    setColor(cr, tone::gold);
    cairo_paint(cr);
    for (double k = -s; k < 2 * s; k += 16) {
        cairo_move_to(cr, k, 0);
        cairo_line_to(cr, k + 8, 0);
        cairo_line_to(cr, k + 8 + s, s);
        cairo_line_to(cr, k + s, s);
        cairo_close_path(cr);
    }
    setColor(cr, rgb255(30, 30, 40));
    cairo_fill(cr);
    cairo_restore(cr);
    roundRect(cr, 22, 22, s - 44, s - 44, 12);
    setColor(cr, rgb255(20, 22, 34));
    cairo_fill(cr);
    (void)side;
}

void drawEaterBlade(cairo_t* cr, int side, int frame) {
    double s = kBoxEater;
    Pt d = towardBoard(side);
    double turn = frame * (2 * kPi / 12) / 3.0;
    sawIcon(cr, s / 2 + d.x * 8, s / 2 + d.y * 8, 36, turn, rgb255(220, 228, 240));
}

void drawEaterFront(cairo_t* cr, int side) {
    double s = kBoxEater;
    Pt d = towardBoard(side);
    // A bracket over the back half of the blade, open towards the board.
    cairo_save(cr);
    cairo_translate(cr, s / 2, s / 2);
    cairo_rotate(cr, std::atan2(d.y, d.x) - kPi / 2);  // local +y points at the board
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 50, kPi + 0.35, 2 * kPi - 0.35);
    cairo_arc_negative(cr, 0, 0, 34, 2 * kPi - 0.45, kPi + 0.45);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -50, 0, -20);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.7, 0.25);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.9, 0.4, 0.05);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, rgb255(110, 40, 0));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int k = -1; k <= 1; ++k) {
        double a = -kPi / 2 + k * 0.7;
        cairo_new_sub_path(cr);
        cairo_arc(cr, 42 * std::cos(a), 42 * std::sin(a), 3.2, 0, 2 * kPi);
        setColor(cr, rgb255(255, 236, 190));
        cairo_fill(cr);
    }
    // Teeth marks along the open edge.
    for (int k = -2; k <= 2; ++k) {
        cairo_move_to(cr, k * 14 - 5, 44);
        cairo_line_to(cr, k * 14, 52);
        cairo_line_to(cr, k * 14 + 5, 44);
        cairo_close_path(cr);
    }
    setColor(cr, rgb255(255, 255, 255), 0.9);
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---- robots ------------------------------------------------------------------------------

void drawRobot(cairo_t* cr, int side) {
    double w = kRobotW;
    Pt look = towardBoard(side);
    RGB shell = rgb255(232, 240, 250), trim = rgb255(255, 120, 40);
    // Antenna.
    cairo_move_to(cr, w / 2, 14);
    cairo_line_to(cr, w / 2, 4);
    setColor(cr, tone::ink);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, w / 2, 5, 4.5, 0, 2 * kPi);
    setColor(cr, trim);
    cairo_fill_preserve(cr);
    setColor(cr, tone::ink);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Body with a shield badge: the robot guards the cutter it stands on.
    softShadow(cr, 14, 52, w - 28, 40, 14, 0.35);
    glossyBody(cr, 14, 52, w - 28, 40, 14, trim, 3);
    // A vent of three dark slots on the chest: no shape of the colour symbols, so the robot
    // never reads as a yellow star (or any colour) on the cutter it guards.
    for (int k = -1; k <= 1; ++k) roundRect(cr, w / 2 - 12, 68 + k * 7 - 2, 24, 4, 2);
    setColor(cr, tone::ink, 0.75);
    cairo_fill(cr);
    // Arms.
    for (int sgn = -1; sgn <= 1; sgn += 2) {
        roundRect(cr, w / 2 + sgn * 38 - 6, 56, 12, 26, 6);
        setColor(cr, shell);
        cairo_fill_preserve(cr);
        setColor(cr, tone::ink);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
    // Head.
    glossyBody(cr, 8, 12, w - 16, 44, 18, shell, 3.5);
    roundRect(cr, 16, 20, w - 32, 28, 12);
    setColor(cr, rgb255(30, 44, 84));
    cairo_fill(cr);
    // Eyes turned toward the board.
    for (int sgn = -1; sgn <= 1; sgn += 2) {
        double ex = w / 2 + sgn * 13 + look.x * 4, ey = 34 + look.y * 4;
        cairo_new_sub_path(cr);
        cairo_arc(cr, ex, ey, 6.5, 0, 2 * kPi);
        setColor(cr, rgb255(110, 240, 255));
        cairo_fill(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, ex - 2, ey - 2, 2, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_fill(cr);
    }
}

// ---- keys, chains, padlocks, dummies -----------------------------------------------------

// The key picture is a whole block face (the game centres it on the block); the key itself sits
// small in its top-right corner, clear of the colour symbol in the middle of the cell.
void drawKey(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, kBlockShort - 19, 19);
    cairo_scale(cr, 0.62, 0.62);
    cairo_rotate(cr, -kPi / 4);
    RGB gold = tone::gold, edge = rgb255(150, 80, 0);
    // Shaft and bits.
    cairo_rectangle(cr, -2, -5, 26, 10);
    cairo_rectangle(cr, 14, 5, 5, 8);
    cairo_rectangle(cr, 20, 5, 4, 6);
    setColor(cr, gold);
    cairo_fill_preserve(cr);
    setColor(cr, edge);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Bow.
    cairo_new_sub_path(cr);
    cairo_arc(cr, -12, 0, 13, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, -12, 0, 5.5, 2 * kPi, 0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_pattern_t* g = cairo_pattern_create_radial(-16, -5, 1, -12, 0, 13);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.97, 0.7);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.66, 0.05);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, edge);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void chainLinks(cairo_t* cr, double length, double thick, bool horizontal) {
    // Alternating flat and side-on links along the band.
    int links = static_cast<int>(length / (thick * 0.9));
    double step = length / links;
    for (int k = 0; k < links; ++k) {
        double c = step * (k + 0.5);
        double lw = step * 1.35, lh = (k % 2 == 0) ? thick * 0.8 : thick * 0.34;
        double x = horizontal ? c - lw / 2 : thick / 2 - lh / 2;
        double y = horizontal ? thick / 2 - lh / 2 : c - lw / 2;
        double rw = horizontal ? lw : lh, rh = horizontal ? lh : lw;
        roundRect(cr, x, y, rw, rh, std::min(rw, rh) / 2);
        setColor(cr, rgb255(60, 66, 84));
        cairo_set_line_width(cr, 5.5);
        cairo_stroke_preserve(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, horizontal ? 0 : thick, horizontal ? thick : 0);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.97, 1.0);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.6, 0.7);
        cairo_set_source(cr, g);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_pattern_destroy(g);
    }
}

void drawDummy(cairo_t* cr, int w, int h) {
    // Never shown (the game hides dummies); drawn as a plain marker for debugging views.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source_rgba(cr, 1, 0, 1, 0.5);
    cairo_fill(cr);
}

}  // namespace

void addBoardPictures(std::vector<Asset>& out) {
    out.push_back(picture("PA_Box_1.png", kCell, kCell, "grid square (one cell)", "board", drawSquare));

    const char* lengthName[4] = {"", "Single", "Double", "Triple"};
    for (int cells = 1; cells <= 3; ++cells)
        for (int axis = 1; axis <= 2; ++axis)
            for (int colour = 1; colour <= 6; ++colour) {
                std::string name = std::string("PA_Grid_") + lengthName[cells] + fmt("_%d_%d.png", axis, colour);
                int w = axis == 1 ? kBlockShort : blockLong(cells);
                int h = axis == 1 ? blockLong(cells) : kBlockShort;
                out.push_back(picture(name, w, h,
                                      std::string("block: ") + std::to_string(cells) + " cell(s), " +
                                          (axis == 1 ? "vertical" : "horizontal") + ", " + kColourWord[colour],
                                      "blocks", [=](cairo_t* cr) { drawBlock(cr, cells, axis, colour); }));
            }

    for (int side = 1; side <= 4; ++side) {
        const JawBox& j = kJaw[side];
        std::string where = std::string(" (") + kSideWord[side] + " side)";
        for (int colour = 1; colour <= 6; ++colour) {
            std::string cw = kColourWord[colour];
            out.push_back(picture(fmt("PA_MF_%d_Base_", colour) + std::to_string(side) + ".png", kMachine, kMachine,
                                  "cutter base, one colour, " + cw + where, "cutters",
                                  [=](cairo_t* cr) { drawMachineOne(cr, side, colour); }));
            out.push_back(picture(fmt("PA_MH_R_%d_Base_", colour) + std::to_string(side) + ".png", kMachine, kMachine,
                                  "two-colour cutter base, first colour " + cw + where, "cutters2",
                                  [=](cairo_t* cr) { drawMachineRight(cr, side, colour); }));
            out.push_back(picture(fmt("PA_MH_L_%d_Base_", colour) + std::to_string(side) + ".png", kMachine, kMachine,
                                  "two-colour cutter, second-colour half " + cw + where, "cutters2",
                                  [=](cairo_t* cr) { drawMachineLeft(cr, side, colour); }));
            out.push_back(picture(fmt("PA_MF_%d_Emblem_", colour) + std::to_string(side) + ".png", kMachine, kMachine,
                                  "cutter emblem over robots, one colour, " + cw + where, "cutters",
                                  [=](cairo_t* cr) { drawEmblemOne(cr, side, colour); }));
            out.push_back(picture(fmt("PA_MH_R_%d_Emblem_", colour) + std::to_string(side) + ".png", kMachine, kMachine,
                                  "two-colour cutter emblem over robots, first colour " + cw + where, "cutters2",
                                  [=](cairo_t* cr) { drawEmblemHalf(cr, side, colour, false); }));
            out.push_back(picture(fmt("PA_MH_L_%d_Emblem_", colour) + std::to_string(side) + ".png", kMachine, kMachine,
                                  "two-colour cutter emblem over robots, second colour " + cw + where, "cutters2",
                                  [=](cairo_t* cr) { drawEmblemHalf(cr, side, colour, true); }));
            for (int f = 1; f <= 4; ++f) {
                std::string state = f == 1 ? "closed" : f == 4 ? "open" : "opening " + std::to_string(f);
                std::string suffix = fmt("_Base_%d_Ani_%d.png", side, f);
                out.push_back(picture(fmt("PA_MF_%d", colour) + suffix, j.w, j.h,
                                      "cutter jaw, one colour, " + cw + ", " + state + where, "jaws",
                                      [=](cairo_t* cr) { drawJaw(cr, side, f, colour, colour); }));
                out.push_back(picture(fmt("PA_MH_R_%d", colour) + suffix, j.w, j.h,
                                      "two-colour cutter jaw, first colour " + cw + ", " + state + where, "jaws2",
                                      [=](cairo_t* cr) { drawJawHalf(cr, side, f, colour, false); }));
                out.push_back(picture(fmt("PA_MH_L_%d", colour) + suffix, j.w, j.h,
                                      "two-colour cutter jaw, second colour " + cw + ", " + state + where, "jaws2",
                                      [=](cairo_t* cr) { drawJawHalf(cr, side, f, colour, true); }));
            }
        }
        for (int f = 1; f <= 6; ++f)
            out.push_back(picture(fmt("PA_MF_Ani_%d_%d.png", side, f), kMachine, kMachine,
                                  "cutter front animation frame " + std::to_string(f) + where, "cutters",
                                  [=](cairo_t* cr) { drawMachineFront(cr, side, f); }));

        out.push_back(picture(fmt("PA_Raw_Machine_Front_%d.png", side), kBoxEater, kBoxEater,
                              "Box Eater cutter cover" + where, "eater", [=](cairo_t* cr) { drawEaterFront(cr, side); }));
        out.push_back(picture(fmt("PA_Raw_Machine_Back_%d.png", side), kBoxEater, kBoxEater,
                              "Box Eater cutter housing" + where, "eater", [=](cairo_t* cr) { drawEaterBack(cr, side); }));
        for (int f = 1; f <= 3; ++f)
            out.push_back(picture(fmt("PA_Raw_Machine_Ani_%d_%d.png", side, f), kBoxEater, kBoxEater,
                                  "Box Eater blade frame " + std::to_string(f) + where, "eater",
                                  [=](cairo_t* cr) { drawEaterBlade(cr, side, f); }));
        // On the top side the cutter's emblem lands on the robot's face: that robot's picture is
        // taller, its figure drawn at the top, so the figure stands higher and looks over it.
        const int robotH = side == 1 ? kRobotH + 2 * kRobotTopLift : kRobotH;
        out.push_back(picture(fmt("PA_Robot_%d.png", side), kRobotW, robotH, std::string("robot") + where,
                              "board", [=](cairo_t* cr) { drawRobot(cr, side); }));
    }

    out.push_back(picture("PA_Key.png", kBlockShort, kBlockShort,
                          "key on a key-carrying block (in the corner of a block face), and the flying key", "board",
                          drawKey));
    // Chains stay inside their block's width: a longer one spilled into the next cell.
    out.push_back(picture("PA_Chain.png", kChainLong, 34, "chain across a vertical block", "board",
                          [](cairo_t* cr) { chainLinks(cr, kChainLong, 34, true); }));
    out.push_back(picture("PA_Chain_2.png", 34, kChainLong, "chain across a horizontal block", "board",
                          [](cairo_t* cr) { chainLinks(cr, kChainLong, 34, false); }));
    out.push_back(picture("PA_Lock.png", 38, 44, "padlock on a chain", "board",
                          [](cairo_t* cr) { padlockIcon(cr, 19, 24, 40, tone::gold); }));
    out.push_back(picture("PA_Dummy_1.png", kDummyAcross, kDummyAlong,
                          "collision dummy of vertical blocks and of the Box Eater on the top and bottom sides (hidden)",
                          "board", [](cairo_t* cr) { drawDummy(cr, kDummyAcross, kDummyAlong); }));
    out.push_back(picture("PA_Dummy_2.png", kDummyAlong, kDummyAcross,
                          "collision dummy of horizontal blocks and of the Box Eater on the right and left sides (hidden)",
                          "board", [](cairo_t* cr) { drawDummy(cr, kDummyAlong, kDummyAcross); }));
    out.push_back(picture("PA_Roboat_Dummy.png", kRobotDummy, kRobotDummy, "collision dummy of a robot (hidden)",
                          "board", [](cairo_t* cr) { drawDummy(cr, kRobotDummy, kRobotDummy); }));
}

}  // namespace assetgen
