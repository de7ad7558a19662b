// level_curve: the difficulty curve of the shipped levels, measured with the player model of
// level_solver --quality and drawn with cairo: the look-ahead player's win rate as bars and the
// idea count as dots, over level number, with the chapters behind them. The measurement is
// kept beside the picture as a table, so the picture can be redrawn and checked cheaply.
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/assets/assetgen.h"
#include "tools/assets/assetgen_paint.h"
#include "tools/levels/curve_table.h"
#include "tools/levels/ideas.h"

namespace {

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: level_curve [--levels DIR] [--data FILE] [--picture FILE] [--jobs N]\n"
                 "                   [--draw-only | --check]\n"
                 "\n"
                 "Measures every level of DIR (default: the source tree's levels/) with the player\n"
                 "model of level_solver --quality, writes the measurement as a table (default\n"
                 "levels/curve.tsv) and draws the curve from it (default levels/curve.png): the\n"
                 "look-ahead player's win rate and the idea count over level number.\n"
                 "\n"
                 "  --draw-only  draw the picture from the table without measuring\n"
                 "  --check      measure and draw, write nothing, and fail when the committed table\n"
                 "               or picture differs from what the levels give\n"
                 "  --jobs N     levels measured at once (default 2)\n"
                 "  --help       this text\n"
                 "\n"
                 "Exit status: 0 done (or current), 1 out of date or unreadable, 2 bad usage.\n");
}

using levels::CurvePoint;

// Draws from the points and the chapter list alone, with no look at the level sources; that is
// what lets --draw-only make the picture from the table. The caller owns the surface returned and
// must destroy it.
cairo_surface_t* draw(const std::vector<CurvePoint>& points) {
    using namespace assetgen;
    const int W = 1400, H = 520;
    // The plot runs from x 70 to 1330 and from y 80 to 450. The margins hold the labels: chapter
    // names above, percentages on the left, idea counts on the right, level numbers and the legend
    // below.
    const double left = 70, right = W - 70, top = 80, bottom = H - 70;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(surface);
    setColor(cr, rgb255(250, 248, 240));
    cairo_paint(cr);

    // Levels 1..137 side by side, then a gap, then 150.
    auto slot = [](int level) { return level <= 137 ? level - 1 : 139; };
    // Levels 1 to 137 take slots 0 to 136, slots 137 and 138 stay empty as the gap, and level 150
    // takes slot 139, the last one. With 1260 pixels between left and right, a slot is 9 pixels
    // wide.
    const int slots = 140;
    const double step = (right - left) / slots;
    // The middle of a level's slot: level 1 is at 70 + 0.5 * 9 = 74.5 and level 150 at 70 + 139.5
    // * 9 = 1325.5.
    auto xOf = [&](int level) { return left + (slot(level) + 0.5) * step; };
    const int maxIdeas = 4;  // the right axis: idea count, 0..4 (more is drawn at the top)
    // Cairo's y grows downwards, so a higher value is taken off the bottom: a rate of 0.5 is at
    // 450 - 0.5 * 370 = 265.
    auto yRate = [&](double rate) { return bottom - rate * (bottom - top); };
    // The count is capped before it is scaled, so a level with five ideas or more stays inside the
    // plot: 1 idea is at 450 - 92.5 = 357.5, and both 4 and 6 are at 80.
    auto yIdeas = [&](double ideas) { return bottom - std::min(ideas, double(maxIdeas)) / maxIdeas * (bottom - top); };

    // Chapters as bands.
    const std::vector<levels::Chapter>& chapters = levels::chapters();
    // The right end of the last name put on each of the three text lines, the lowest line first.
    // Keeping one end per line is enough only while the chapters come in order from left to right.
    double lineEnd[3] = {0, 0, 0};
    for (size_t i = 0; i < chapters.size(); ++i) {
        const levels::Chapter& c = chapters[i];
        // A band reaches from the left edge of its first level's slot to the right edge of its
        // last, so chapters that follow each other touch without a gap. One of levels 1 to 10
        // would cover x 70 to 160.
        const double x0 = left + slot(c.first) * step, x1 = left + (slot(c.last) + 1) * step;
        setColor(cr, i % 2 ? rgb255(232, 238, 246) : rgb255(242, 240, 230));
        cairo_rectangle(cr, x0, top, x1 - x0, bottom - top);
        // Half the drawn width plus 6 pixels of air on each side, so two names on the same line
        // stay at least 12 pixels apart.
        cairo_fill(cr);
        // A name goes on the lowest line where it does not run into the name before it.
        const double size = fitText(cr, c.name, 15, 150), half = textWidth(cr, c.name, size) / 2 + 6;
        const double mid = (x0 + x1) / 2;
        int line = 0;
        while (line < 2 && mid - half < lineEnd[line]) ++line;
        lineEnd[line] = mid + half;
        text(cr, c.name, mid, top - 14 - line * 20, size, tone::ink, tone::ink, 0);
    }
    // Grid lines every 25 % of the win rate, and every idea on the right.
    cairo_set_line_width(cr, 1);
    // One line serves both axes, since the four idea steps fall on the four quarters of the rate:
    // g = 2 is labelled 50% on the left and 2 on the right. Another maxIdeas would need its own
    // grid unless it is a multiple of 4.
    for (int g = 0; g <= 4; ++g) {
        setColor(cr, rgb255(200, 200, 200));
        cairo_move_to(cr, left, yRate(g / 4.0));
        cairo_line_to(cr, right, yRate(g / 4.0));
        cairo_stroke(cr);
        text(cr, std::to_string(g * 25) + "%", left - 30, yRate(g / 4.0), 14, tone::green, tone::green, 0);
        // The top label reads "4+" because yIdeas draws every higher count on that line too.
        text(cr, std::to_string(maxIdeas * g / 4) + (g == 4 ? "+" : ""), right + 24, yRate(g / 4.0), 14, tone::navy,
             tone::navy, 0);
    }
    // The look-ahead player's win rate (H): bars, pale blue where the level is a breather.
    for (const CurvePoint& p : points) {
        const double rate = p.lookAhead();
        setColor(cr, p.breather() ? rgb255(236, 168, 52) : tone::green, 0.85);
        // A bar takes 0.8 of its slot, 7.2 of 9 pixels, which leaves a thin gap to the next. It is
        // drawn after the bands and grid lines, and its opacity of 0.85 lets them show through.
        cairo_rectangle(cr, xOf(p.level) - step * 0.4, yRate(rate), step * 0.8, bottom - yRate(rate));
        cairo_fill(cr);
    }
    // Idea count: a dot per level, hollow where natural swipes alone can still win (with more
    // swipes than the budget), so the idea is one of the budget only.
    cairo_set_line_width(cr, 1.5);
    // A second pass over the points, after all the bars, so that no bar covers a dot. A count
    // below zero is placed on the zero line instead of under the axis.
    for (const CurvePoint& p : points) {
        setColor(cr, tone::navy);
        cairo_arc(cr, xOf(p.level), yIdeas(std::max(p.ideas, 0)), step * 0.38, 0, 6.2832);
        // A count of 0 is filled whatever hasIdea says, because hollow is meant to say something
        // about an idea, and such a level has none.
        if (p.hasIdea() || p.ideas == 0) cairo_fill(cr);
        else cairo_stroke(cr);
    }
    // The level axis.
    setColor(cr, tone::ink);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, left, bottom);
    cairo_line_to(cr, right, bottom);
    cairo_stroke(cr);
    // 137 and 150 are both labelled, to show the reader that the axis jumps there: they stand only
    // three slots, 27 pixels, apart.
    for (int level : {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 137, 150})
        text(cr, std::to_string(level), xOf(level), bottom + 16, 13, tone::ink, tone::ink, 0);
    text(cr, "level", (left + right) / 2, bottom + 40, 15, tone::ink, tone::ink, 0);
    text(cr, "look-ahead player's win rate (bars; amber: a breather, no idea)", left + 240, H - 16, 15, tone::green,
         tone::green, 0);
    text(cr, "idea count (dots; hollow: natural swipes win with more swipes)", right - 250, H - 16, 15, tone::navy,
         tone::navy, 0);
    cairo_destroy(cr);
    // Cairo asks for a flush before the pixels are read directly, which samePicture does through
    // the data pointer.
    cairo_surface_flush(surface);
    return surface;
}

// The example levels of levels/README.md, each drawn at the moment of its first counter-intuitive
// swipe: the board, its cutters, and the swipe a careless player would never make.
const int kExamples[] = {11, 26};

// The number is padded to three digits, so level 11 gives "/idea_011.png" under the level
// directory. The buffer has room for any int.
std::string examplePath(const std::string& dir, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "/idea_%03d.png", level);
    return dir + name;
}

// Works out the plan anew from the level source, plays it up to its first counter-intuitive swipe
// and draws that position with the swipe as an arrow. The result depends on the source and not on
// the curve table. The caller destroys the surface.
cairo_surface_t* drawIdea(const levels::LevelSource& lv) {
    using namespace assetgen;
    using levels::kHorizontal;
    using levels::kVertical;
    const levels::Board board(lv);
    const levels::IdeaResult idea = levels::ideaCount(board, lv.moves);
    const double cell = 64, ring = 26, margin = 24;
    const int C = lv.columns, R = lv.rows;
    const double gridX = margin + ring, gridY = margin + ring + 8;
    // The picture grows with the board: 5 columns and 6 rows give 2 * 50 + 320 = 420 by 58 + 384 +
    // 26 + 24 + 70 = 562 pixels. The last 70 are for the two lines of caption.
    const int W = static_cast<int>(2 * (margin + ring) + C * cell);
    const int H = static_cast<int>(gridY + R * cell + ring + margin + 70);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(surface);
    setColor(cr, rgb255(250, 248, 240));
    cairo_paint(cr);
    // Columns count from the right, as the game numbers them.
    auto xOf = [&](double column) { return gridX + (C - 1 - column) * cell; };
    // Rows count from the top. Both helpers give the near edge of a cell, its left or its top:
    // with 5 columns, column 0 starts 256 pixels right of gridX and column 4 at gridX itself.
    auto yOf = [&](double row) { return gridY + row * cell; };

    // The board at the first counter-intuitive swipe of the plan.
    levels::State at = board.initial();
    // -1 stands for a plan without such a swipe. The loop below then plays nothing, the board is
    // drawn at its start without an arrow, and the caption keeps its first wording.
    const int step = idea.ideaSteps.empty() ? -1 : idea.ideaSteps.front();
    // Plays the swipes before the chosen one but not that one itself. The result is used without a
    // test, so the plan must be playable from the start position in its own order.
    for (int k = 0; k < step; ++k) at = board.apply(at, idea.plan[k])->state;

    setColor(cr, rgb255(226, 222, 210));
    cairo_rectangle(cr, gridX, gridY, C * cell, R * cell);
    cairo_fill(cr);
    setColor(cr, rgb255(205, 200, 186));
    cairo_set_line_width(cr, 1);
    for (int c = 0; c <= C; ++c) cairo_move_to(cr, gridX + c * cell, gridY), cairo_line_to(cr, gridX + c * cell, gridY + R * cell);
    for (int r = 0; r <= R; ++r) cairo_move_to(cr, gridX, gridY + r * cell), cairo_line_to(cr, gridX + C * cell, gridY + r * cell);
    cairo_stroke(cr);
    // Cutters around the ring: one colour, or two halves.
    for (int m = 1; m <= lv.machineCount(); ++m) {
        // Machines are numbered side by side: the top from right to left, the right side
        // downwards, the bottom from right to left, then the left side downwards. On a board of 5
        // columns and 6 rows these are 1 to 5, 6 to 11, 12 to 16 and 17 to 22.
        const levels::SourceMachine& mc = lv.machines[m - 1];
        double x, y, w, h;
        if (m <= C) x = xOf(m - 1) + 4, y = gridY - ring, w = cell - 8, h = ring - 4;
        else if (m <= C + R) x = gridX + C * cell + 4, y = yOf(m - C - 1) + 4, w = ring - 4, h = cell - 8;
        else if (m <= 2 * C + R) x = xOf(m - C - R - 1) + 4, y = gridY + R * cell + 4, w = cell - 8, h = ring - 4;
        else x = gridX - ring, y = yOf(m - 2 * C - R - 1) + 4, w = ring - 4, h = cell - 8;
        setColor(cr, pieceColor(mc.colour));
        roundRect(cr, x, y, w, h, 5);
        cairo_fill(cr);
        if (mc.second) {
            setColor(cr, pieceColor(mc.second));
            // The second colour is painted over half of the first: the right half of a wide cutter
            // at the top or bottom, the lower half of a tall one at the sides. Comparing w with h
            // tells which kind it is.
            roundRect(cr, w > h ? x + w / 2 : x, w > h ? y : y + h / 2, w > h ? w / 2 : w, w > h ? h : h / 2, 5);
            cairo_fill(cr);
        }
    }
    // Where a block stands on the picture: its top-left corner and its size.
    struct Box {
        double x, y, w, h;
    };
    // Only for blocks still in play: kGone is no position, and would give a box far off the board.
    // The box follows `at`, so it shows the block where the played swipes have left it.
    auto boxOf = [&](int i) {
        const levels::Board::Block& b = board.block(i);
        // A position names the block's right cell and columns count from the right, so the left
        // end has the higher number. A horizontal block of length 3 at column 1 reaches column 3;
        // with 5 columns its box starts at gridX + 64 and ends at gridX + 256.
        const int col = b.axis == kVertical ? b.lane : at.pos[i] + b.length - 1;  // leftmost cell, from the right
        const int row = b.axis == kVertical ? at.pos[i] : b.lane;
        return Box{xOf(col), yOf(row), (b.axis == kHorizontal ? b.length : 1) * cell,
                   (b.axis == kVertical ? b.length : 1) * cell};
    };
    // Blocks where they stand.
    for (int i = 0; i < board.blockCount(); ++i) {
        if (at.pos[i] == levels::kGone) continue;
        const levels::Board::Block& b = board.block(i);
        const Box k = boxOf(i);
        glossyBody(cr, k.x + 5, k.y + 5, k.w - 10, k.h - 10, 10, pieceColor(b.colour), 2.5);
        colourSymbol(cr, b.colour, k.x + k.w / 2, k.y + k.h / 2, cell * 0.34);
        if (b.chains) padlockIcon(cr, k.x + k.w / 2, k.y + k.h / 2 + cell * 0.02, cell * 0.42, tone::gold);
        if (b.key) {
            setColor(cr, tone::gold);
            cairo_arc(cr, k.x + k.w - 15, k.y + 15, 7, 0, 6.2832);
            cairo_fill(cr);
        }
    }
    // The swipe, as an arrow from the block's centre.
    std::string caption = "Level " + std::to_string(lv.level) + ": natural swipes always win";
    if (step >= 0) {
        const levels::Move m = idea.plan[step];
        const Box k = boxOf(m.block - 1);
        const double cx = k.x + k.w / 2, cy = k.y + k.h / 2;
        // A unit step in picture coordinates, where y grows downwards: kDown is +1 and kUp is -1.
        // One of dx and dy is always 0.
        const double dx = m.direction == levels::kRight ? 1 : m.direction == levels::kLeft ? -1 : 0;
        const double dy = m.direction == levels::kDown ? 1 : m.direction == levels::kUp ? -1 : 0;
        const double len = cell * 0.95;
        setColor(cr, tone::ink);
        cairo_set_line_width(cr, 7);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + dx * len, cy + dy * len);
        cairo_stroke(cr);
        // The head's tip lies 14 pixels past the end of the shaft and its base 22 behind the tip,
        // so the base overlaps the shaft by 8 and no gap shows. The base corners are 14 to each
        // side; for a swipe to the right they are (tx - 22, ty + 14) and (tx - 22, ty - 14).
        const double tx = cx + dx * (len + 14), ty = cy + dy * (len + 14);
        cairo_move_to(cr, tx, ty);
        cairo_line_to(cr, tx - dx * 22 - dy * 14, ty - dy * 22 + dx * 14);
        cairo_line_to(cr, tx - dx * 22 + dy * 14, ty - dy * 22 - dx * 14);
        cairo_close_path(cr);
        cairo_fill(cr);
        // Asked with the position before the swipe, which `at` still is. Whatever is not Away is
        // captioned as a cut held back, so a further kind would need its own words here.
        const levels::SwipeKind kind = levels::swipeKind(board, at, m);
        caption = "Level " + std::to_string(lv.level) + ", swipe " + std::to_string(step + 1) + " of " +
                  std::to_string(idea.plan.size()) + ": " +
                  (kind == levels::SwipeKind::Away ? "away from its cutter" : "a cut held back");
    }
    // The caption is fitted to the picture's width less 10 pixels on each side, since the width
    // follows the number of columns and a narrow board has little room.
    const double size = fitText(cr, caption, 18, W - 20);
    text(cr, caption, W / 2.0, H - 52, size, tone::ink, tone::ink, 0);
    const std::string count = "idea count " + std::to_string(idea.ideas) + ", budget " + std::to_string(lv.moves);
    text(cr, count, W / 2.0, H - 26, fitText(cr, count, 16, W - 20), tone::ink, tone::ink, 0);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// Whether the PNG at `path` has the same pixels as `surface`.
bool samePicture(const std::string& path, cairo_surface_t* surface) {
    // For a missing or broken file cairo returns a surface in an error state, not a null pointer.
    // It therefore counts as a different picture, and destroying it below is right in both cases.
    cairo_surface_t* committed = cairo_image_surface_create_from_png(path.c_str());
    // The sizes must agree before the loop runs, because it walks both pixel buffers with the
    // height and width of one.
    bool same = cairo_surface_status(committed) == CAIRO_STATUS_SUCCESS &&
                cairo_image_surface_get_width(committed) == cairo_image_surface_get_width(surface) &&
                cairo_image_surface_get_height(committed) == cairo_image_surface_get_height(surface);
    if (same) {
        cairo_surface_flush(committed);
        const int h = cairo_image_surface_get_height(surface), w = cairo_image_surface_get_width(surface);
        // Each surface has its own row length in bytes, which may include padding, so each buffer
        // is stepped with its own stride.
        const int sa = cairo_image_surface_get_stride(committed), sb = cairo_image_surface_get_stride(surface);
        const unsigned char* a = cairo_image_surface_get_data(committed);
        const unsigned char* b = cairo_image_surface_get_data(surface);
        for (int y = 0; y < h && same; ++y)
            for (int x = 0; x < w && same; ++x) {
                uint32_t pa, pb;
                std::memcpy(&pa, a + y * sa + 4 * x, 4);
                std::memcpy(&pb, b + y * sb + 4 * x, 4);
                // Only the low 24 bits hold the colour. The top byte is unused in an RGB24
                // surface, and comparing it could report a difference nobody can see.
                same = (pa & 0xFFFFFF) == (pb & 0xFFFFFF);
            }
    }
    cairo_surface_destroy(committed);
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = std::string(QUILLOR_SOURCE_DIR) + "/levels";
    std::string data, picture;
    bool drawOnly = false, check = false;
    int jobs = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--levels" && i + 1 < argc) {
            dir = argv[++i];
        } else if (a == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (a == "--picture" && i + 1 < argc) {
            picture = argv[++i];
        } else if (a == "--jobs" && i + 1 < argc) {
            // atoi gives 0 for a word that is no number, and the lower bound turns that, like a
            // negative number, into one job.
            jobs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--draw-only") {
            drawOnly = true;
        } else if (a == "--check") {
            check = true;
        } else {
            // An option that needs a value but comes last also ends here, since its test asks for
            // a following argument.
            std::fprintf(stderr, "level_curve: unknown argument \"%s\"\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (drawOnly && check) {
        std::fprintf(stderr, "level_curve: --draw-only and --check exclude each other\n");
        return 2;
    }
    // Filled in after the loop, so the defaults follow --levels wherever it stands on the command
    // line: "--levels x" reads and writes x/curve.tsv and x/curve.png.
    if (data.empty()) data = dir + "/curve.tsv";
    if (picture.empty()) picture = dir + "/curve.png";

    std::vector<CurvePoint> points;
    if (drawOnly) {
        std::string error;
        if (!levels::readCurveTable(data, points, error)) {
            std::fprintf(stderr, "level_curve: %s\n", error.c_str());
            return 1;
        }
    } else {
        levels::LevelSet set = levels::loadLevelDirectory(dir);
        for (const auto& e : set.errors) std::fprintf(stderr, "%s\n", e.text().c_str());
        if (!set.errors.empty()) return 1;
        // The empty list asks for all levels instead of a choice. Any source error has already
        // ended the run, so the curve is not drawn from part of the set.
        for (const levels::LevelQuality& q : levels::measureLevels(set.levels, {}, levels::QualityOptions{}, jobs))
            points.push_back(levels::curvePoint(q));
    }
    cairo_surface_t* surface = draw(points);
    int status = 0;
    if (check) {
        // The table is compared as text, byte for byte, and the picture by its pixels. Both are
        // checked even when the first is out of date, so one run names everything that has to be
        // made again.
        if (assetgen::readFileBytes(data, nullptr) != levels::curveTable(points)) {
            std::fprintf(stderr, "level_curve: %s is not what the levels measure; run build/tools/level_curve\n",
                         data.c_str());
            status = 1;
        }
        if (!samePicture(picture, surface)) {
            std::fprintf(stderr, "level_curve: %s is not the curve of the levels; run build/tools/level_curve\n",
                         picture.c_str());
            status = 1;
        }
        if (status == 0) std::printf("%s and %s are current (%zu levels)\n", data.c_str(), picture.c_str(), points.size());
    } else {
        // With --draw-only the points came out of this table, so it is left as it is and only the
        // picture is written.
        if (!drawOnly) std::ofstream(data, std::ios::binary | std::ios::trunc) << levels::curveTable(points);
        if (cairo_surface_write_to_png(surface, picture.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "level_curve: %s: cannot be written\n", picture.c_str());
            status = 1;
        } else {
            std::printf("wrote %s and %s (%zu levels)\n", data.c_str(), picture.c_str(), points.size());
        }
    }
    cairo_surface_destroy(surface);

    // The example levels, drawn from their sources.
    levels::LevelSet set = levels::loadLevelDirectory(dir);
    for (int level : kExamples) {
        auto lv = std::find_if(set.levels.begin(), set.levels.end(), [&](const levels::LevelSource& l) { return l.level == level; });
        // An example level that is absent makes the run fail at the end, but the others are still
        // drawn or checked.
        if (lv == set.levels.end()) {
            std::fprintf(stderr, "level_curve: no level %d in %s to draw as an example\n", level, dir.c_str());
            status = 1;
            continue;
        }
        cairo_surface_t* example = drawIdea(*lv);
        const std::string path = examplePath(dir, level);
        if (check) {
            if (!samePicture(path, example)) {
                std::fprintf(stderr, "level_curve: %s is not level %d's idea; run build/tools/level_curve\n", path.c_str(), level);
                status = 1;
            }
        } else if (cairo_surface_write_to_png(example, path.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "level_curve: %s: cannot be written\n", path.c_str());
            status = 1;
        }
        cairo_surface_destroy(example);
    }
    // The status gathers the results of the table, the curve and the examples, so a failure in an
    // early one is still reported after the later ones have run.
    return status;
}
