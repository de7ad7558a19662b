// Contact sheets and the board preview (see assetgen_sheet.h). Pictures are decoded back from
// their PNG bytes, so the sheets show exactly what was written.
#include "tools/assets/assetgen_sheet.h"

#include <filesystem>
#include <map>
#include <stdexcept>

#include "app/node_tags.h"
#include "play/popup_layout.h"
#include "tools/assets/assetgen_layout.h"
#include "tools/assets/assetgen_paint.h"

namespace assetgen {

namespace {

// Groups finished pictures into labelled contact sheets, then composes sample game screens from
// the same pictures. drawContactSheets is the entry: it sorts the items by group for sheetForGroup
// and indexes their PNG bytes by name for the preview functions. Each preview builds a Scene over
// that index and paints into its single surface, so call order is stacking order and later pieces
// cover earlier ones. A missing picture or a failed write throws and ends the run, leaving the
// sheets written so far on disk. The index and the items hold pointers only, so the caller's
// assets and strings must outlive the call.
cairo_surface_t* decode(const std::string& png) { return decodePngSurface(png); }

// Fills the page with a two-tone board so transparent parts of a picture can be told from painted
// ones.
void checker(cairo_t* cr, double w, double h) {
    cairo_set_source_rgb(cr, 0.82, 0.84, 0.88);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.74, 0.76, 0.8);
    // Odd rows start one square further right, which makes the alternation: row 0 has squares at x
    // = 0, 32, 64 and row 1 at 16, 48, 80. The squares gather in one path and are filled together.
    for (int y = 0; y < h; y += 16)
        for (int x = (y / 16) % 2 * 16; x < w; x += 32) cairo_rectangle(cr, x, y, 16, 16);
    cairo_fill(cr);
}

void writeSurface(cairo_surface_t* s, const std::string& path) {
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(path + ": cannot be written");
}

// Works in two passes, because the surface size is known only once the pictures have been laid
// out: the first records positions, the second draws. `places` runs parallel to `items`, so both
// loops must keep the same order.
void sheetForGroup(const std::string& group, const std::vector<SheetItem>& items, const std::string& dir,
                   double maxW = 1500) {
    const double pad = 10, label = 16;
    // Flow layout: rows of pictures, each with its name underneath.
    struct Place {
        double x, y;
    };
    std::vector<Place> places;
    double x = pad, y = pad, rowH = 0, width = 0;
    for (const SheetItem& it : items) {
        // Narrow pictures still get 90 units, leaving their name room to be read. The picture
        // itself is drawn at the slot's left edge while the name is centred on the slot.
        double w = std::max<double>(it.asset->width, 90), h = it.asset->height + label;
        // The `x > pad` test lets a picture wider than the page stand alone in its row instead of
        // wrapping forever onto empty rows. With maxW 1500 and pictures 640 wide, the first two
        // start at 10 and 660; the third would need 1310 + 640 + 10 = 1960, so it opens a new row.
        if (x + w + pad > maxW && x > pad) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        places.push_back({x, y});
        x += w + pad;
        rowH = std::max(rowH, h);
        // x already includes the gap after the picture, so the widest row brings its own right
        // margin; the height adds its margin separately below.
        width = std::max(width, x);
    }
    double height = y + rowH + pad;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                    static_cast<int>(height));
    cairo_t* cr = cairo_create(s);
    checker(cr, width, height);
    for (size_t i = 0; i < items.size(); ++i) {
        cairo_surface_t* p = decode(*items[i].png);
        cairo_set_source_surface(cr, p, places[i].x, places[i].y);
        cairo_paint(cr);
        // Cairo's context keeps its own reference to the source surface, so ours can be dropped
        // straight after painting.
        cairo_surface_destroy(p);
        // Drops the four characters of the extension; names are expected to end in one such as
        // ".png".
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

// A composed screen: pictures centred on design points of the 640 x 1136 canvas (y up).
struct Scene {
    // Held by reference, so the map must outlive the Scene.
    const std::map<std::string, const std::string*>& png;
    // Must stay declared before `cr`: members are initialised in declaration order and the context
    // is created from this surface.
    cairo_surface_t* surface;
    cairo_t* cr;
    static constexpr double W = 640, H = 1136;
    explicit Scene(const std::map<std::string, const std::string*>& p)
        : png(p), surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136)), cr(cairo_create(surface)) {}
    // The Scene owns both handles and releases them here, which is why the helpers take it by
    // reference and never copy it.
    ~Scene() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Centres the picture on (x, y). Design points count y upwards and cairo counts it downwards,
    // hence H - y: a point at y = 1085 lands 51 below the top edge.
    void place(const std::string& name, double x, double y, double sc = 1.0, double alpha = 1.0) {
        auto it = png.find(name);
        if (it == png.end()) throw std::runtime_error("preview needs " + name);
        cairo_surface_t* p = decode(*it->second);
        double w = cairo_image_surface_get_width(p), h = cairo_image_surface_get_height(p);
        cairo_save(cr);
        cairo_translate(cr, x, H - y);
        cairo_scale(cr, sc, sc);
        // The offset is in unscaled picture units because the scale is already in force, so the
        // picture grows or shrinks about its centre and the design point stays put.
        cairo_set_source_surface(cr, p, -w / 2, -h / 2);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        cairo_surface_destroy(p);
    }
    // Width and height of a picture, as the game reads them for placing labels in it.
    std::pair<double, double> sizeOf(const std::string& name) {
        auto it = png.find(name);
        if (it == png.end()) throw std::runtime_error("preview needs " + name);
        cairo_surface_t* p = decode(*it->second);
        std::pair<double, double> wh{cairo_image_surface_get_width(p), cairo_image_surface_get_height(p)};
        cairo_surface_destroy(p);
        return wh;
    }
    // Stand-in for a game label, to judge where the game's text lands.
    void label(const std::string& s, double x, double y, double size, RGB fill = {0.77, 0.93, 0.99}) {
        text(cr, s, x, H - y, size, fill, {0, 0.2, 0.46}, 2.5);
    }
    void save(const std::string& path) { writeSurface(surface, path); }
};

void homePreview(const std::map<std::string, const std::string*>& png, const std::string& dir) {
    Scene s(png);
    s.place("MS_BG.png", 320, 568);
    s.place("MS_Title_Android.png", 320, 799);
    s.place("MS_Play.png", 320, 469);
    s.place("MS_Upper_Coin_Panel.png", 117, 1085);
    // Places the text at 0.6 of a panel taken as 200 wide: left edge 117 - 100 = 17, plus 120,
    // gives x = 137.
    s.label("1250", 117 - 100 + 0.6 * 200, 1085, 29, {1, 1, 1});
    const char* buttons[5] = {"MS_More_btn.png", "MS_Rate_Us.png", "MS_Shop.png", "MS_Sound_On.png", "MS_Music_Off.png"};
    for (int i = 0; i < 5; ++i) s.place(buttons[i], 70 + 100 * i, 228);
    s.save((std::filesystem::path(dir) / "sheet_preview_home.png").string());
}

RGB colourOf(popup_layout::Rgba c) { return rgb255(c.r, c.g, c.b); }

// A game label drawn in its own style (size, fill, outline) on a design point.
void styledLabel(Scene& s, const std::string& str, const popup_layout::Text& style, double x, double y) {
    text(s.cr, str, x, Scene::H - y, style.size, colourOf(style.fill), colourOf(style.outline), style.outlineWidth);
}

void placePiece(Scene& s, const popup_layout::Piece& p, double scale = 1.0) { s.place(p.picture, p.x, p.y, scale); }

// A coin counter as the popups build it: the icon and its balance at a fraction of the icon.
void coinCounter(Scene& s, const popup_layout::Piece& icon, const popup_layout::Text& style) {
    placePiece(s, icon);
    const auto [w, h] = s.sizeOf(icon.picture);
    styledLabel(s, "1250", style, icon.x - w / 2 + style.x * w, icon.y - h / 2 + style.y * h);
}

// Call this first in a popup preview, since it covers the canvas that the popup's pieces are then
// painted on.
void dimmedPlayBackground(Scene& s) {
    s.place("PA_Bg_1.png", 320, 568);
    placePiece(s, popup_layout::kDimmer, popup_layout::kDimmerScale);
}

void completePreview(const std::map<std::string, const std::string*>& png, const std::string& dir) {
    namespace L = popup_layout::complete;
    Scene s(png);
    dimmedPlayBackground(s);
    // The list runs from back to front; reordering it changes which piece covers which.
    for (const popup_layout::Piece& p : {L::kBox, L::kRays, L::kBanner, L::kReward, L::kLevelPanel}) placePiece(s, p);
    const auto [levelW, levelH] = s.sizeOf(L::kLevelPanel.picture);
    const auto [coinW, coinH] = s.sizeOf(L::kCoinPanel.picture);
    // Subtracting 0.5 turns a fraction of the panel into an offset from its centre, the point the
    // panel is placed by. A fraction of 0.75 on a panel 200 wide would move the text 50 to the
    // right.
    styledLabel(s, "Level : 12", L::kLevelText, L::kLevelPanel.x + (L::kLevelText.x - 0.5) * levelW,
                L::kLevelPanel.y + (L::kLevelText.y - 0.5) * levelH);
    placePiece(s, L::kCoinPanel);
    // The reward's left edge sits at its fraction of the panel: centre it half a text further.
    styledLabel(s, "+5", L::kRewardText, L::kCoinPanel.x + (L::kRewardText.x - 0.5) * coinW + 25,
                L::kCoinPanel.y + (L::kRewardText.y - 0.5) * coinH);
    placePiece(s, L::kCoinButton);
    placePiece(s, L::kContinueButton);
    coinCounter(s, L::kCoinCounter, L::kCoinText);
    s.save((std::filesystem::path(dir) / "sheet_preview_complete.png").string());
}

void settingsPreview(const std::map<std::string, const std::string*>& png, const std::string& dir) {
    namespace L = popup_layout::settings;
    Scene s(png);
    dimmedPlayBackground(s);
    for (const popup_layout::Piece& p : {L::kPanel, L::kClose, L::kMusicOn, L::kSfxOff, L::kVibrateOn, L::kStore, L::kRate, L::kHome})
        placePiece(s, p);
    s.save((std::filesystem::path(dir) / "sheet_preview_settings.png").string());
}

void oomPreview(const std::map<std::string, const std::string*>& png, const std::string& dir) {
    namespace L = popup_layout::out_of_moves;
    Scene s(png);
    dimmedPlayBackground(s);
    for (const popup_layout::Piece& p : {L::kPanel, L::kClose, L::kMoves}) placePiece(s, p);
    // The message's x and y are used as canvas points as they stand, unlike the coin text below,
    // whose x and y are fractions of its icon.
    styledLabel(s, L::kMessage, L::kMessageText, L::kMessageText.x, L::kMessageText.y);
    placePiece(s, L::kCoinButton);
    placePiece(s, L::kVideoButton);
    coinCounter(s, L::kCoinCounter, L::kCoinText);
    s.save((std::filesystem::path(dir) / "sheet_preview_out_of_moves.png").string());
}

void freeCoinsPreview(const std::map<std::string, const std::string*>& png, const std::string& dir) {
    namespace L = popup_layout::free_coins;
    Scene s(png);
    dimmedPlayBackground(s);
    placePiece(s, L::kPanel);
    // The amount is also placed by canvas point rather than by a fraction of the panel.
    styledLabel(s, "100", L::kAmountText, L::kAmountText.x, L::kAmountText.y);
    placePiece(s, L::kVideoButton);
    placePiece(s, L::kClose);
    coinCounter(s, L::kCoinCounter, L::kCoinText);
    s.save((std::filesystem::path(dir) / "sheet_preview_free_coins.png").string());
}

// A sample board as the play scene lays it out at pitch 80 (Square_Scale 0.8): background, top
// panel, 4 x 4 grid, cutters round it (one of them two-coloured), blocks, a key, a chained block,
// a robot and the booster buttons.
void boardPreview(const std::map<std::string, const std::string*>& png, const std::string& dir) {
    // The two values belong together: a pitch of 80 at scale 0.8 is 100 in unscaled picture units.
    // Changing one alone opens gaps or overlaps between cells.
    const double scale = 0.8, D = 80;
    Scene scene(png);
    auto place = [&](const std::string& name, double x, double y, double sc = 1.0) { scene.place(name, x, y, sc); };
    place("PA_Bg_1.png", 320, 568);
    // Top panel and its boxes (children at panel-local points).
    place("PA_Upper_Panel.png", 320, 1074);
    // The panel's local origin, its lower left corner, taking it as 640 x 124: (0, 1012). The
    // settings button at local (561, 63) therefore lands on (561, 1075).
    double px = 320 - 320, py = 1074 - 62;
    place("PA_Upper_Setting.png", px + 561, py + 63);
    place("PA_Upper_Coin.png", px + 80, py + 59);
    place("PA_Upper_Level.png", px + 242, py + 59);
    place("PA_Upper_Move.png", px + 422, py + 59);
    // Centre of the top right cell. Columns count leftwards and rows downwards from it, so column
    // 3, row 3 is at (200, 520).
    const double X = 440, Y = 760;
    const int C = 4, R = 4;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) place("PA_Box_1.png", X - c * D, Y - r * D, scale);
    int sideColour[4][4] = {{1, 2, 3, 4}, {5, 6, 1, 2}, {3, 4, 5, 6}, {2, 1, 4, 3}};
    for (int side = 1; side <= 4; ++side)
        for (int k = 0; k < 4; ++k) {
            // Cutters sit one pitch outside the grid: side 1 above at y = 840, side 2 right at x =
            // 520, side 3 below at y = 440, side 4 left at x = 120. k counts from the right on the
            // horizontal sides and from the top on the vertical ones.
            double mx, my;
            if (side == 1) { mx = X - k * D; my = Y + D; }
            else if (side == 2) { mx = X + D; my = Y - k * D; }
            else if (side == 3) { mx = X - k * D; my = Y - R * D; }
            else { mx = X - C * D; my = Y - k * D; }
            int col = sideColour[side - 1][k];
            // Only the second cutter of the bottom side is two-coloured. Its R half takes the
            // colour from the table, 4 here, and its L half is fixed at colour 2.
            bool twin = side == 3 && k == 1;
            std::string s = std::to_string(side), cs = std::to_string(col);
            std::string base = twin ? "PA_MH_R_" + cs + "_Base_" + s + ".png" : "PA_MF_" + cs + "_Base_" + s + ".png";
            place(base, mx, my, scale);
            if (twin) place("PA_MH_L_2_Base_" + s + ".png", mx, my, scale);
            place("PA_MF_Ani_" + s + "_" + std::to_string(1 + k % 6) + ".png", mx, my, scale);
            // Indexed by side, so entry 0 is padding. The fractions place the jaw within a 96-unit
            // square, scaled to 76.8: on side 1 it moves (0.28 - 0.5) * 76.8, about 16.9 down
            // towards the grid, and on side 3 about 23 up towards it.
            double fx[5] = {0, 0.5, 0.2, 0.5, 0.8}, fy[5] = {0, 0.28, 0.6, 0.8, 0.6};
            double ox = (fx[side] - 0.5) * 96 * scale, oy = (fy[side] - 0.5) * 96 * scale;
            // The third cutter of a side shows a different jaw frame from the rest. The twin is
            // the second one, so its R half uses frame 1 and matches the L half's fixed frame.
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
    // An anchor is the block's centre, so a half value lies between two cells: row 0.5 gives y =
    // 720, midway between the rows at 760 and 680.
    std::vector<B> blocks = {{"PA_Grid_Double_1_1.png", 0, 0.5}, {"PA_Grid_Single_2_3.png", 1, 0},
                             {"PA_Grid_Triple_2_2.png", 2, 1},   {"PA_Grid_Single_1_5.png", 3, 0},
                             {"PA_Grid_Double_2_4.png", 0.5, 2}, {"PA_Grid_Triple_1_6.png", 3, 3 - 1},
                             {"PA_Grid_Single_2_1.png", 2, 3},   {"PA_Grid_Single_1_2.png", 0, 3}};
    for (const B& b : blocks) place(b.pic, X - b.c * D, Y - b.r * D, scale);
    // Key on block 2; two chains with padlocks on block 1 (vertical, length 2).
    place("PA_Key.png", X - 1 * D, Y - 0 * D + 0.05 * layout::kBlockShort * scale, scale);
    for (int j = 0; j < 2; ++j) {
        // Spreads the two chains at a quarter and three quarters of a 192-unit length about the
        // first block's centre at y = 720, giving 681.6 and 758.4. The 0.5 repeats that block's
        // row, so the two must be moved together.
        double cy = Y - 0.5 * D + (0.25 + 0.5 * j - 0.5) * 192 * scale;
        place("PA_Chain.png", X, cy, scale);
        place("PA_Lock.png", X + (j == 0 ? -0.25 : 0.25) * layout::kChainLong * scale, cy, scale);
    }
    // A robot on the top side, standing on the second cutter.
    place("PA_Robot_1.png", X - D, Y + D + 0.25 * 96 * scale, scale);
    // Boosters.
    place("PA_Hint_1.png", 176, 157);
    place("PA_Hint_Lock_2.png", 471, 157);
    scene.save((std::filesystem::path(dir) / "sheet_board_preview.png").string());
}

}  // namespace

// Writes one sheet per group, a joint sheet, and the previews when the set is large enough.
void drawContactSheets(const std::vector<SheetItem>& items, const std::string& dir) {
    std::filesystem::create_directories(dir);
    // An ordered map, so groups come out sorted by name and the joint sheet keeps the same order
    // from run to run. Within a group the caller's order stays.
    std::map<std::string, std::vector<SheetItem>> groups;
    std::map<std::string, const std::string*> byName;
    for (const SheetItem& it : items) {
        groups[it.asset->group.empty() ? "misc" : it.asset->group].push_back(it);
        // If a name occurs twice, the later picture is the one the previews use, while the sheets
        // show both.
        byName[it.asset->name] = it.png;
    }
    for (const auto& [group, list] : groups) sheetForGroup(group, list, dir);
    // Everything on one page as well, group after group.
    std::vector<SheetItem> all;
    for (const auto& [group, list] : groups) all.insert(all.end(), list.begin(), list.end());
    sheetForGroup("all", all, dir, 2400);
    // The previews throw on a missing picture, so a partial set skips them and still gets its
    // contact sheets. The count is of distinct names.
    if (byName.count("PA_Bg_1.png") && byName.size() > 500) {
        boardPreview(byName, dir);
        homePreview(byName, dir);
        completePreview(byName, dir);
        settingsPreview(byName, dir);
        oomPreview(byName, dir);
        freeCoinsPreview(byName, dir);
    }
}

}  // namespace assetgen
