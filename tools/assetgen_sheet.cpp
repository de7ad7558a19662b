// Contact sheets and the board preview (see assetgen_sheet.h). Pictures are decoded back from
// their PNG bytes, so the sheets show exactly what was written.
#include "tools/assetgen_sheet.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "tools/assetgen_paint.h"

namespace assetgen {

namespace {

// Draws one contact sheet per group of pictures and, when the background picture is among them, a
// sample game board. drawContactSheets sorts the items by group and by name, then hands them to
// sheetForGroup and boardPreview. Both decode the PNG bytes from memory, paint them on a cairo
// surface and save it through writeSurface, which throws on failure. The items hold pointers to
// their assets and bytes, so the caller must keep those alive until the call returns.
struct ReadCursor {
    const std::string* bytes;
    size_t pos;
};
// Cairo calls this repeatedly for the next `length` bytes, and `pos` carries the place between
// calls. A request past the end is an error, not a short read: with 100 bytes and pos at 90,
// asking for 20 fails.
cairo_status_t readFromString(void* closure, unsigned char* data, unsigned int length) {
    auto* c = static_cast<ReadCursor*>(closure);
    if (c->pos + length > c->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, c->bytes->data() + c->pos, length);
    c->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// The cursor can live on the stack because cairo finishes reading before it returns. The caller
// owns the surface and must destroy it.
cairo_surface_t* decode(const std::string& png) {
    ReadCursor cur{&png, 0};
    return cairo_image_surface_create_from_png_stream(readFromString, &cur);
}

void checker(cairo_t* cr, double w, double h) {
    cairo_set_source_rgb(cr, 0.82, 0.84, 0.88);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.74, 0.76, 0.8);
    // Odd rows start 16 to the right, so squares alternate: row 0 fills x = 0, 32, 64 and row 1
    // fills 16, 48, 80. The pattern makes transparent parts of a picture visible.
    for (int y = 0; y < h; y += 16)
        for (int x = (y / 16) % 2 * 16; x < w; x += 32) cairo_rectangle(cr, x, y, 16, 16);
    cairo_fill(cr);
}

void writeSurface(cairo_surface_t* s, const std::string& path) {
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(path + ": cannot be written");
}

// Works in two passes, because the surface needs its size before anything can be drawn: the first
// finds a place for each picture, the second paints. `places` and `items` share the same index.
void sheetForGroup(const std::string& group, const std::vector<SheetItem>& items, const std::string& dir) {
    const double maxW = 1500, pad = 10, label = 16;
    // Flow layout: rows of pictures, each with its name underneath.
    struct Place {
        double x, y;
    };
    std::vector<Place> places;
    double x = pad, y = pad, rowH = 0, width = 0;
    for (const SheetItem& it : items) {
        // At least 90 wide, so that the name under a narrow picture has room.
        double w = std::max<double>(it.asset->width, 90), h = it.asset->height + label;
        // Three pictures 700 wide: the first sits at x = 10, the second at 720 and ends at 1430
        // with padding; the third would pass 1500 and starts a new row. The `x > pad` test keeps a
        // picture wider than the sheet from leaving an empty row before it.
        if (x + w + pad > maxW && x > pad) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        places.push_back({x, y});
        x += w + pad;
        rowH = std::max(rowH, h);
        // `x` already includes the padding after the picture, so this is the full sheet width.
        width = std::max(width, x);
    }
    // The last row's height is added here, since the loop adds a row only when it wraps.
    double height = y + rowH + pad;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                    static_cast<int>(height));
    cairo_t* cr = cairo_create(s);
    checker(cr, width, height);
    for (size_t i = 0; i < items.size(); ++i) {
        cairo_surface_t* p = decode(*items[i].png);
        cairo_set_source_surface(cr, p, places[i].x, places[i].y);
        cairo_paint(cr);
        // The cairo context keeps its own reference to its source, so ours can be released at
        // once.
        cairo_surface_destroy(p);
        // Cuts the last four characters, the ".png" ending, from the label.
        std::string n = items[i].asset->name.substr(0, items[i].asset->name.size() - 4);
        double w = std::max<double>(items[i].asset->width, 90);
        double size = fitText(cr, n, 11, w);
        text(cr, n, places[i].x + w / 2, places[i].y + items[i].asset->height + 8, size, {0.05, 0.05, 0.2},
             {1, 1, 1}, 0);
    }
    cairo_destroy(cr);
    writeSurface(s, (std::filesystem::path(dir) / ("sheet_" + group + ".png")).string());
    cairo_surface_destroy(s);
}

// A sample board as the play scene lays it out at pitch 80 (Square_Scale 0.8): background, top
// panel, 4 x 4 grid, cutters round it (one of them two-coloured), blocks, a key, a chained block,
// a robot and the booster buttons.
void boardPreview(const std::map<std::string, const std::string*>& png, const std::string& dir) {
    const double W = 640, H = 1136, scale = 0.8, D = 80;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(W), static_cast<int>(H));
    cairo_t* cr = cairo_create(s);
    // Engine space has y up; place(name, x, y, scale) centres a picture on a design point.
    auto place = [&](const std::string& name, double x, double y, double sc = 1.0, double alpha = 1.0) {
        // A name that is not in the map throws, so the preview needs the complete set of pictures
        // named below.
        auto it = png.find(name);
        if (it == png.end()) throw std::runtime_error("board preview needs " + name);
        cairo_surface_t* p = decode(*it->second);
        double w = cairo_image_surface_get_width(p), h = cairo_image_surface_get_height(p);
        cairo_save(cr);
        // Turns y over, since cairo counts down from the top: a design y of 1074 lands 62 below
        // the top edge. Moving before scaling keeps the picture centred on its point at any scale.
        cairo_translate(cr, x, H - y);
        cairo_scale(cr, sc, sc);
        cairo_set_source_surface(cr, p, -w / 2, -h / 2);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        cairo_surface_destroy(p);
    };
    place("PA_Bg_1.png", 320, 568);
    // Top panel and its boxes (children at panel-local points).
    place("PA_Upper_Panel.png", 320, 1074);
    // The panel's lower left corner, 320 and 62 from its centre, here (0, 1012); the boxes add
    // their panel-local points to it.
    double px = 320 - 320, py = 1074 - 62;
    place("PA_Upper_Setting.png", px + 561, py + 63);
    place("PA_Upper_Coin.png", px + 80, py + 59);
    place("PA_Upper_Level.png", px + 242, py + 59);
    place("PA_Upper_Move.png", px + 422, py + 59);
    // The centre of the top right cell. Columns count leftwards and rows downwards, so column 3,
    // row 3 is at (200, 520).
    const double X = 440, Y = 760;
    const int C = 4, R = 4;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) place("PA_Box_1.png", X - c * D, Y - r * D, scale);
    int sideColour[4][4] = {{1, 2, 3, 4}, {5, 6, 1, 2}, {3, 4, 5, 6}, {2, 1, 4, 3}};
    for (int side = 1; side <= 4; ++side)
        for (int k = 0; k < 4; ++k) {
            // Cutters sit one cell outside the grid. Sides 1 to 4 are top (y = 840), right (x =
            // 520), bottom (y = 440) and left (x = 120).
            double mx, my;
            if (side == 1) { mx = X - k * D; my = Y + D; }
            else if (side == 2) { mx = X + D; my = Y - k * D; }
            else if (side == 3) { mx = X - k * D; my = Y - R * D; }
            else { mx = X - C * D; my = Y - k * D; }
            int col = sideColour[side - 1][k];
            // The two-coloured cutter is the second from the right at the bottom: its R half takes
            // the table's colour 4, its L half is fixed at 2.
            bool twin = side == 3 && k == 1;
            // Inside this loop `s` is the side number as text and hides the surface `s`, which is
            // in view again after the loop.
            std::string s = std::to_string(side), cs = std::to_string(col);
            std::string base = twin ? "PA_MH_R_" + cs + "_Base_" + s + ".png" : "PA_MF_" + cs + "_Base_" + s + ".png";
            place(base, mx, my, scale);
            if (twin) place("PA_MH_L_2_Base_" + s + ".png", mx, my, scale);
            place("PA_MF_Ani_" + s + "_" + std::to_string(1 + k % 6) + ".png", mx, my, scale);
            // Indexed by side, so entry 0 is just a filler. The fractions are measured from the
            // picture's lower left, hence the 0.5 taken off: for side 2, x moves (0.2 - 0.5) * 96
            // * 0.8 = -23.04, towards the board.
            double fx[5] = {0, 0.5, 0.2, 0.5, 0.8}, fy[5] = {0, 0.28, 0.6, 0.8, 0.6};
            double ox = (fx[side] - 0.5) * 96 * scale, oy = (fy[side] - 0.5) * 96 * scale;
            // The third cutter on each side shows a different jaw frame from the rest.
            int frame = (k == 2) ? 4 : 1;
            std::string jaw = twin ? "PA_MH_R_" + cs + "_Base_" + s + "_Ani_" + std::to_string(frame) + ".png"
                                   : "PA_MF_" + cs + "_Base_" + s + "_Ani_" + std::to_string(frame) + ".png";
            place(jaw, mx + ox, my + oy, scale);
            if (twin) place("PA_MH_L_2_Base_" + s + "_Ani_1.png", mx + ox, my + oy, scale);
        }
    // Blocks: anchors in cells (column c from the right, row r from the top).
    struct B {
        std::string pic;
        double c, r;
    };
    // Half steps centre a block between two cells: the first, at column 0 and row 0.5, lands at
    // (440, 720), midway between rows 0 and 1.
    std::vector<B> blocks = {{"PA_Grid_Double_1_1.png", 0, 0.5}, {"PA_Grid_Single_2_3.png", 1, 0},
                             {"PA_Grid_Triple_2_2.png", 2, 1},   {"PA_Grid_Single_1_5.png", 3, 0},
                             {"PA_Grid_Double_2_4.png", 0.5, 2}, {"PA_Grid_Triple_1_6.png", 3, 3 - 1},
                             {"PA_Grid_Single_2_1.png", 2, 3},   {"PA_Grid_Single_1_2.png", 0, 3}};
    for (const B& b : blocks) place(b.pic, X - b.c * D, Y - b.r * D, scale);
    // Key on block 2; two chains with padlocks on block 1 (vertical, length 2).
    place("PA_Key.png", X - 1 * D, Y - 0 * D + 0.05 * 92 * scale, scale);
    for (int j = 0; j < 2; ++j) {
        // Splits the two-cell block into a lower and an upper half: the chains land at y = 681.6
        // and 758.4, around its centre at 720. The locks go 22.4 to the left on the first and to
        // the right on the second.
        double cy = Y - 0.5 * D + (0.25 + 0.5 * j - 0.5) * 192 * scale;
        place("PA_Chain.png", X, cy, scale);
        place("PA_Lock.png", X + (j == 0 ? -0.25 : 0.25) * 112 * scale, cy, scale);
    }
    // A robot on the top side, standing on the second cutter.
    place("PA_Robot_1.png", X - D, Y + D + 0.25 * 96 * scale, scale);
    // Boosters.
    place("PA_Hint_1.png", 176, 157);
    place("PA_Hint_Lock_2.png", 471, 157);
    cairo_destroy(cr);
    writeSurface(s, (std::filesystem::path(dir) / "sheet_board_preview.png").string());
    cairo_surface_destroy(s);
}

}  // namespace

void drawContactSheets(const std::vector<SheetItem>& items, const std::string& dir) {
    // Cairo does not create folders, so the output folder has to exist before the first sheet is
    // saved.
    std::filesystem::create_directories(dir);
    std::map<std::string, std::vector<SheetItem>> groups;
    std::map<std::string, const std::string*> byName;
    for (const SheetItem& it : items) {
        groups[it.asset->group.empty() ? "misc" : it.asset->group].push_back(it);
        // When two items share a name, the later one is used in the preview, while the sheets show
        // both.
        byName[it.asset->name] = it.png;
    }
    for (const auto& [group, list] : groups) sheetForGroup(group, list, dir);
    // Without the background the preview is skipped quietly; with it, another missing picture
    // throws, after the group sheets have been written.
    if (byName.count("PA_Bg_1.png")) boardPreview(byName, dir);
}

}  // namespace assetgen
