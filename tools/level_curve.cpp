// level_curve: the difficulty curve of the shipped levels, measured with the player model of
// level_solver --quality and drawn with cairo: the greedy player's win rate as bars and the
// fewest swipes as a line, over level number, with the chapters behind them. The measurement is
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

#include "tools/assetgen.h"
#include "tools/assetgen_paint.h"
#include "tools/levels/quality.h"

namespace {

// Turns level measurements into a table and a chart, or checks that the committed ones still
// match. main gets its points by measuring the levels or, with --draw-only, by reading the table
// back, and both ways feed the same draw. tableOf and readTable share the header and the column
// order, so they have to change together. With --check the table is compared as bytes and the
// picture as pixels, and nothing is written; otherwise the picture is written each time and the
// table only after a measurement.
void usage(FILE* to) {
    std::fprintf(to,
                 "usage: level_curve [--levels DIR] [--data FILE] [--picture FILE] [--jobs N]\n"
                 "                   [--draw-only | --check]\n"
                 "\n"
                 "Measures every level of DIR (default: the source tree's levels/) with the player\n"
                 "model of level_solver --quality, writes the measurement as a table (default\n"
                 "levels/curve.tsv) and draws the curve from it (default levels/curve.png): the\n"
                 "greedy player's win rate and the fewest swipes over level number.\n"
                 "\n"
                 "  --draw-only  draw the picture from the table without measuring\n"
                 "  --check      measure and draw, write nothing, and fail when the committed table\n"
                 "               or picture differs from what the levels give\n"
                 "  --jobs N     levels measured at once (default 2)\n"
                 "  --help       this text\n"
                 "\n"
                 "Exit status: 0 done (or current), 1 out of date or unreadable, 2 bad usage.\n");
}

struct Point {
    // main fills the fields by position, so their order matters. playouts has to be above 0, as
    // draw divides by it.
    int level = 0, budget = 0, fewest = 0, greedyWins = 0, playouts = 0;
    // A level without a trap needs the "-": the %15s in readTable skips blanks, so an empty cell
    // would make it take the next column's number.
    std::string trap;  // "deep", "budget" or "-"
    int twoColourCuts = 0, keyCuts = 0;  // of the fewest plan
};

// Doubles as the format check in readTable. A change of columns has to be made here, in tableOf
// and in the sscanf format together.
const char* kHeader = "level\tbudget\tfewest\tgreedy_wins\tplayouts\ttrap\ttwo_colour_cuts\tkey_cuts";

// --check compares this text byte for byte with the committed file, so any change of layout makes
// that file out of date.
std::string tableOf(const std::vector<Point>& points) {
    std::ostringstream out;
    out << kHeader << "\n";
    for (const Point& p : points)
        out << p.level << "\t" << p.budget << "\t" << p.fewest << "\t" << p.greedyWins << "\t" << p.playouts << "\t"
            << p.trap << "\t" << p.twoColourCuts << "\t" << p.keyCuts << "\n";
    return out.str();
}

// Reads a table written by tableOf; errors name the line.
bool readTable(const std::string& path, std::vector<Point>& points, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1) {
            if (line != kHeader) {
                error = path + ":1: not a curve table (header \"" + line + "\")";
                return false;
            }
            continue;
        }
        if (line.empty()) continue;
        Point p;
        char trap[16] = {};
        // All eight fields must convert. With playouts above 0 and the wins between 0 and
        // playouts, the rate drawn from them lies between 0 and 1, so a bar stays inside the plot.
        if (std::sscanf(line.c_str(), "%d\t%d\t%d\t%d\t%d\t%15s\t%d\t%d", &p.level, &p.budget, &p.fewest,
                        &p.greedyWins, &p.playouts, trap, &p.twoColourCuts, &p.keyCuts) != 8 ||
            p.playouts <= 0 || p.greedyWins < 0 || p.greedyWins > p.playouts) {
            error = path + ":" + std::to_string(number) +
                    ": expected level, budget, fewest, greedy wins, playouts, trap, two-colour cuts, key cuts";
            return false;
        }
        p.trap = trap;
        points.push_back(p);
    }
    return true;
}

// The chapters of the curve: where each mechanic is introduced, then mixed.
struct Chapter {
    int first, last;
    const char* name;
};
// Levels 138 to 149 belong to no chapter. The slot function in draw has the same break built in,
// so the two have to be changed together.
const Chapter kChapters[] = {{1, 10, "first steps"},   {11, 17, "long blocks"}, {18, 25, "two-colour"},
                             {26, 35, "keys"},         {36, 49, "robots"},      {50, 137, "mixed, in waves of eight"},
                             {150, 150, "spare"}};

// The caller owns the returned surface. Later parts are painted over earlier ones: bands, grid,
// bars, line, axis. The points should come in rising level order, or the line breaks up.
cairo_surface_t* draw(const std::vector<Point>& points) {
    using namespace assetgen;
    const int W = 1400, H = 520;
    const double left = 70, right = W - 70, top = 60, bottom = H - 70;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(surface);
    setColor(cr, rgb255(250, 248, 240));
    cairo_paint(cr);

    // Levels 1..137 side by side, then a gap, then 150.
    auto slot = [](int level) { return level <= 137 ? level - 1 : 139; };
    // Slots 0 to 136 hold levels 1 to 137, slots 137 and 138 stay empty, and slot 139 holds level
    // 150. The plot is 1260 pixels wide, so a slot takes 9.
    const int slots = 140;
    const double step = (right - left) / slots;
    auto xOf = [&](int level) { return left + (slot(level) + 0.5) * step; };
    int maxFewest = 10;
    for (const Point& p : points) maxFewest = std::max(maxFewest, p.fewest);
    // Rounds up to a multiple of 20: 47 becomes 60, labelled 0, 15, 30, 45 and 60, while 40 stays
    // 40. The start value of 10 makes the result at least 20, so yFewest does not divide by 0 even
    // without points.
    maxFewest = (maxFewest + 19) / 20 * 20;  // four even steps on the right axis
    // y grows downwards in cairo, so a rate of 1 lies at top (60), 0 at bottom (450) and 0.75 at
    // 157.5.
    auto yRate = [&](double rate) { return bottom - rate * (bottom - top); };
    auto yFewest = [&](double f) { return bottom - f / maxFewest * (bottom - top); };

    // Chapters as bands.
    for (size_t i = 0; i < std::size(kChapters); ++i) {
        const Chapter& c = kChapters[i];
        // Runs from the left edge of the first slot to the right edge of the last: levels 26 to 35
        // span x 295 to 385.
        const double x0 = left + slot(c.first) * step, x1 = left + (slot(c.last) + 1) * step;
        setColor(cr, i % 2 ? rgb255(232, 238, 246) : rgb255(242, 240, 230));
        cairo_rectangle(cr, x0, top, x1 - x0, bottom - top);
        cairo_fill(cr);
        // The band of level 150 is only 9 pixels wide. The floor of 20 gives its name more room
        // than the 5 pixels left after the margin.
        const double size = fitText(cr, c.name, 15, std::max(x1 - x0 - 4, 20.0));
        text(cr, c.name, (x0 + x1) / 2, top - 14, size, tone::ink, tone::ink, 0);
    }
    // Grid lines every 25 % of the win rate.
    cairo_set_line_width(cr, 1);
    for (int g = 0; g <= 4; ++g) {
        setColor(cr, rgb255(200, 200, 200));
        cairo_move_to(cr, left, yRate(g / 4.0));
        cairo_line_to(cr, right, yRate(g / 4.0));
        cairo_stroke(cr);
        text(cr, std::to_string(g * 25) + "%", left - 30, yRate(g / 4.0), 14, tone::green, tone::green, 0);
        text(cr, std::to_string(maxFewest * g / 4), right + 28, yRate(g / 4.0), 14, tone::orange, tone::orange, 0);
    }
    // Greedy win rate: bars, darker where the level has a deep trap.
    for (const Point& p : points) {
        const double rate = double(p.greedyWins) / p.playouts;
        // Only a deep trap darkens the bar; a budget trap looks the same as none.
        setColor(cr, p.trap == "deep" ? darker(tone::green, 0.35) : tone::green, 0.85);
        cairo_rectangle(cr, xOf(p.level) - step * 0.4, yRate(rate), step * 0.8, bottom - yRate(rate));
        cairo_fill(cr);
    }
    // Fewest swipes: a line through the levels in order, broken at the gap before 150.
    setColor(cr, tone::orange);
    cairo_set_line_width(cr, 2.5);
    int previous = 0;
    for (const Point& p : points) {
        // Any missing level breaks the line, not just the gap before 150. previous is 0 until the
        // first point has been placed.
        if (previous && p.level == previous + 1) cairo_line_to(cr, xOf(p.level), yFewest(p.fewest));
        else cairo_move_to(cr, xOf(p.level), yFewest(p.fewest));
        previous = p.level;
    }
    cairo_stroke(cr);
    // The level axis.
    setColor(cr, tone::ink);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, left, bottom);
    cairo_line_to(cr, right, bottom);
    cairo_stroke(cr);
    for (int level : {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 137, 150})
        text(cr, std::to_string(level), xOf(level), bottom + 16, 13, tone::ink, tone::ink, 0);
    text(cr, "level", (left + right) / 2, bottom + 40, 15, tone::ink, tone::ink, 0);
    text(cr, "greedy player's win rate (bars)", left + 150, H - 16, 15, tone::green, tone::green, 0);
    text(cr, "fewest swipes (line)", right - 110, H - 16, 15, tone::orange, tone::orange, 0);
    cairo_destroy(cr);
    // samePicture reads the pixels straight from memory, and cairo requires a flush before that.
    cairo_surface_flush(surface);
    return surface;
}

// Whether the PNG at `path` has the same pixels as `surface`.
bool samePicture(const std::string& path, cairo_surface_t* surface) {
    // For a missing or bad file cairo returns a surface with an error status, not null, so the
    // picture counts as different and the destroy below is still valid.
    cairo_surface_t* committed = cairo_image_surface_create_from_png(path.c_str());
    bool same = cairo_surface_status(committed) == CAIRO_STATUS_SUCCESS &&
                cairo_image_surface_get_width(committed) == cairo_image_surface_get_width(surface) &&
                cairo_image_surface_get_height(committed) == cairo_image_surface_get_height(surface);
    if (same) {
        cairo_surface_flush(committed);
        const int h = cairo_image_surface_get_height(surface), w = cairo_image_surface_get_width(surface);
        // The two surfaces may pad their rows differently, so each is stepped by its own stride.
        const int sa = cairo_image_surface_get_stride(committed), sb = cairo_image_surface_get_stride(surface);
        const unsigned char* a = cairo_image_surface_get_data(committed);
        const unsigned char* b = cairo_image_surface_get_data(surface);
        for (int y = 0; y < h && same; ++y)
            for (int x = 0; x < w && same; ++x) {
                uint32_t pa, pb;
                std::memcpy(&pa, a + y * sa + 4 * x, 4);
                std::memcpy(&pb, b + y * sb + 4 * x, 4);
                // The top byte is unused in RGB24 and holds alpha in ARGB32, so only the three
                // colour bytes are compared.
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
            jobs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--draw-only") {
            drawOnly = true;
        } else if (a == "--check") {
            check = true;
        } else {
            std::fprintf(stderr, "level_curve: unknown argument \"%s\"\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (drawOnly && check) {
        std::fprintf(stderr, "level_curve: --draw-only and --check exclude each other\n");
        return 2;
    }
    // The defaults are set after the loop, so --levels moves both files wherever it stands among
    // the arguments.
    if (data.empty()) data = dir + "/curve.tsv";
    if (picture.empty()) picture = dir + "/curve.png";

    std::vector<Point> points;
    if (drawOnly) {
        std::string error;
        if (!readTable(data, points, error)) {
            std::fprintf(stderr, "level_curve: %s\n", error.c_str());
            return 1;
        }
    } else {
        levels::LevelSet set = levels::loadLevelDirectory(dir);
        // The load errors are all printed before giving up, and nothing has been written by then.
        for (const auto& e : set.errors) std::fprintf(stderr, "%s\n", e.text().c_str());
        if (!set.errors.empty()) return 1;
        // The values must stay in the order of Point's fields. hasDeepTrap is asked first, so a
        // level for which both tests hold is marked "deep".
        for (const levels::LevelQuality& q : levels::measureLevels(set.levels, {}, levels::QualityOptions{}, jobs))
            points.push_back({q.level, q.budget, q.fewest, q.greedyWins, q.playouts,
                              q.hasDeepTrap() ? "deep" : q.hasTrap() ? "budget" : "-", q.plan.twoColourCuts,
                              q.plan.keyCuts});
    }
    cairo_surface_t* surface = draw(points);
    int status = 0;
    if (check) {
        // The picture is compared even when the table already differs, so one run names both files
        // if both are out of date.
        if (assetgen::readFileBytes(data, nullptr) != tableOf(points)) {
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
        // With --draw-only the table is the input and is left alone.
        if (!drawOnly) std::ofstream(data, std::ios::binary | std::ios::trunc) << tableOf(points);
        if (cairo_surface_write_to_png(surface, picture.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "level_curve: %s: cannot be written\n", picture.c_str());
            status = 1;
        } else {
            std::printf("wrote %s and %s (%zu levels)\n", data.c_str(), picture.c_str(), points.size());
        }
    }
    cairo_surface_destroy(surface);
    return status;
}
