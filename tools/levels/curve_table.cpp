// The curve table and its verdict.
#include "tools/levels/curve_table.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/levels/cutters.h"

namespace levels {

namespace {

// Condenses quality measurements into curve points, carries them through a tab-separated table and
// judges whether they form the wanted difficulty curve. curveTable writes rows and readCurveTable
// reads them back, so both must keep to the column order of this header. orderMoves and judgeCurve
// share the groups from orderGroups and the test for which levels may move, so a proposed
// reordering and the verdict on order look at the same levels. judgeCurve needs its points in
// level order, while orderMoves sorts for itself.
const char* kHeader =
    "level\tbudget\tfewest\tgreedy_wins\tplayouts\ttrap\ttwo_colour_cuts\tkey_cuts\tideas\tnatural_fewest\t"
    "lookahead_wins";

// "12 14 15" for a list of levels, or "none".
std::string levelList(const std::vector<int>& levels) {
    std::string out;
    for (int l : levels) out += (out.empty() ? "" : " ") + std::to_string(l);
    return out.empty() ? "none" : out;
}

}  // namespace

CurvePoint curvePoint(const LevelQuality& q) {
    CurvePoint p;
    p.level = q.level;
    p.budget = q.budget;
    p.fewest = q.fewest;
    p.greedyWins = q.greedyWins;
    p.playouts = q.playouts;
    // A deep trap takes precedence over a budget one. The dash keeps the column filled: with an
    // empty field, the %15s in readCurveTable would take the next number and shift the rest of the
    // row.
    p.trap = q.hasDeepTrap() ? "deep" : q.hasTrap() ? "budget" : "-";
    p.twoColourCuts = q.plan.twoColourCuts;
    p.keyCuts = q.plan.keyCuts;
    // 0 is a real result, a win without any counter-intuitive swipe, so a level with no win needs
    // -1 to stay distinct.
    p.ideas = q.idea.winnable ? q.idea.ideas : -1;
    // 0 stands for no win by natural swipes alone.
    p.naturalFewest = q.natural.wins ? q.natural.fewest : 0;
    p.lookAheadWins = q.lookAheadWins;
    return p;
}

std::string curveTable(const std::vector<CurvePoint>& points) {
    std::ostringstream out;
    out << kHeader << "\n";
    for (const CurvePoint& p : points)
        out << p.level << "\t" << p.budget << "\t" << p.fewest << "\t" << p.greedyWins << "\t" << p.playouts << "\t"
            << p.trap << "\t" << p.twoColourCuts << "\t" << p.keyCuts << "\t" << p.ideas << "\t" << p.naturalFewest
            << "\t" << p.lookAheadWins << "\n";
    return out.str();
}

// Appends to points without clearing it, and rows read before a bad line stay there, so after a
// false return the caller may hold part of a table. An empty file gives true and no points.
bool readCurveTable(const std::string& path, std::vector<CurvePoint>& points, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines count too, so the number in an error message is the line's real place in the
        // file.
        ++number;
        if (number == 1) {
            // The match is exact, so a table with other columns is refused before a number can
            // land in the wrong field. As the file is opened in binary mode, a carriage return at
            // the line's end also makes it differ.
            if (line != kHeader) {
                error = path + ":1: not a curve table (header \"" + line + "\")";
                return false;
            }
            continue;
        }
        if (line.empty()) continue;
        CurvePoint p;
        char trap[16] = {};
        // All 11 fields must convert, and %15s leaves one of trap's 16 bytes for the terminating
        // zero. Both win counts must lie between 0 and playouts, so 101 wins of 100 is an error; 0
        // playouts is refused because no win rate can be formed from it.
        if (std::sscanf(line.c_str(), "%d\t%d\t%d\t%d\t%d\t%15s\t%d\t%d\t%d\t%d\t%d", &p.level, &p.budget, &p.fewest,
                        &p.greedyWins, &p.playouts, trap, &p.twoColourCuts, &p.keyCuts, &p.ideas, &p.naturalFewest,
                        &p.lookAheadWins) != 11 ||
            p.playouts <= 0 || p.greedyWins < 0 || p.greedyWins > p.playouts || p.lookAheadWins < 0 ||
            p.lookAheadWins > p.playouts) {
            error = path + ":" + std::to_string(number) +
                    ": expected level, budget, fewest, greedy wins, playouts, trap, two-colour cuts, key cuts, ideas, "
                    "natural fewest, look-ahead wins";
            return false;
        }
        p.trap = trap;
        points.push_back(p);
    }
    return true;
}

// These bounds also steer the checks: the chapters lying wholly within 11..49 become groups in
// orderGroups and supply the openings in judgeCurve. One stretched to end at 50 would drop out of
// both.
const std::vector<Chapter>& chapters() {
    static const std::vector<Chapter> kChapters = {
        {1, 10, "first steps"},  {11, 13, "long blocks"}, {14, 17, "threes"},
        {18, 25, "two-colour"},  {26, 35, "keys"},        {36, 49, "robots"},
        {50, 137, "mixed, mirrored"}, {150, 150, "spare"}};
    return kChapters;
}

std::vector<std::pair<int, int>> orderGroups() {
    std::vector<std::pair<int, int>> groups;
    for (const Chapter& c : chapters())
        if (c.first >= 11 && c.last <= 49) groups.push_back({c.first, c.last});
    // The long mixed chapter is cut into waves of eight: 51..58, 59..66 and so on. The last starts
    // at 131 and is clipped from 138 to 137, so it has seven levels. Level 50 belongs to no group.
    for (int first = 51; first <= 137; first += 8) groups.push_back({first, std::min(first + 7, 137)});
    return groups;
}

namespace {

// The opening, the breathers and the boards kept as first drawn keep their places.
bool takesPartInOrder(const CurvePoint& p, int groupFirst) {
    // The first level of a wave, such as 51 or 59, is held in place just like the opening of a
    // chapter.
    return p.level != groupFirst && !p.breather() && !levelIsKeptAsDrawn(p.level);
}

}  // namespace

// Maps a level's present number to its new one and leaves out levels that stay. If 12 and 13 both
// take part and 13 is won more often, the result is 12 to 13 and 13 to 12, so the moves must be
// applied together, not one on top of another.
std::map<int, int> orderMoves(const std::vector<CurvePoint>& points) {
    std::map<int, int> moves;
    for (const auto& [first, last] : orderGroups()) {
        std::vector<const CurvePoint*> members;
        for (const CurvePoint& p : points)
            if (p.level >= first && p.level <= last && takesPartInOrder(p, first)) members.push_back(&p);
        // Only the numbers the members already hold are handed out again, so the levels that take
        // no part keep theirs.
        std::vector<int> places;
        for (const CurvePoint* p : members) places.push_back(p->level);
        std::sort(places.begin(), places.end());
        // Most wins first; equal ones keep the order they have, so an ordered group stays still.
        std::sort(members.begin(), members.end(), [](const CurvePoint* a, const CurvePoint* b) { return a->level < b->level; });
        // Cross-multiplying compares win rates without rounding, also between different playout
        // counts: 60 of 100 against 130 of 200 gives 12000 against 13000, so the second goes
        // first.
        std::stable_sort(members.begin(), members.end(),
                         [](const CurvePoint* a, const CurvePoint* b) { return a->lookAheadWins * b->playouts > b->lookAheadWins * a->playouts; });
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i]->level != places[i]) moves[members[i]->level] = places[i];
    }
    return moves;
}

// Filters the points but does not sort them; the checks on runs and order read them in the
// sequence given. With no point in range every target holds.
std::vector<CurveTarget> judgeCurve(const std::vector<CurvePoint>& all) {
    std::vector<CurvePoint> points;
    for (const CurvePoint& p : all)
        if (p.level >= 11 && p.level <= 137) points.push_back(p);
    const int n = static_cast<int>(points.size());
    std::vector<CurveTarget> out;
    auto target = [&](std::string key, std::string name, bool holds, std::string detail) {
        out.push_back({std::move(key), std::move(name), holds, std::move(detail)});
    };
    auto levelsWhere = [&](auto&& pred) {
        std::vector<int> l;
        for (const CurvePoint& p : points)
            if (pred(p)) l.push_back(p.level);
        return l;
    };
    // Nine tenths rounded up: for all 127 levels, (1143 + 9) / 10 gives 115.
    const int nineInTen = (n * 9 + 9) / 10;

    const std::vector<int> noIdea = levelsWhere([](const CurvePoint& p) { return !p.hasIdea(); });
    target("ideas", "an idea in nine levels in ten", n - static_cast<int>(noIdea.size()) >= nineInTen,
           std::to_string(n - noIdea.size()) + " of " + std::to_string(n) + " (wished " + std::to_string(nineInTen) +
               "); without: " + levelList(noIdea));

    const std::vector<int> breathers = levelsWhere([](const CurvePoint& p) { return p.breather(); });
    const std::vector<int> meanBreathers =
        levelsWhere([](const CurvePoint& p) { return p.breather() && p.lookAhead() < 0.7; });
    target("breathers", "at most 12 breathers, each won by the look-ahead player 70% of the time or more",
           breathers.size() <= 12 && meanBreathers.empty(),
           std::to_string(breathers.size()) + " breathers (" + levelList(breathers) + "); under 70%: " +
               levelList(meanBreathers));

    // A level listed here is under 70% as well, so it also fails the breathers target above.
    const std::vector<int> counting =
        levelsWhere([](const CurvePoint& p) { return p.breather() && p.lookAhead() < 0.3; });
    target("counting", "no level hard by counting alone (no idea, look-ahead player under 30%)", counting.empty(),
           levelList(counting));

    std::vector<int> openings, badOpenings;
    for (const Chapter& c : chapters())
        if (c.first >= 11 && c.last <= 49) openings.push_back(c.first);
    // An opening that is absent from the points is not reported as missing; only measured ones are
    // tested.
    for (int level : openings)
        for (const CurvePoint& p : points)
            if (p.level == level && !(p.hasIdea() && p.ideas == 1 && p.lookAhead() >= 0.5 && p.lookAhead() <= 0.85))
                badOpenings.push_back(level);
    target("openings", "each mechanic opens with one idea, won by the look-ahead player 50% to 85% of the time",
           badOpenings.empty(), "openings " + levelList(openings) + "; missing: " + levelList(badOpenings));

    int longestRun = 0, run = 0, runEnd = 0;
    for (const CurvePoint& p : points) {
        // Breathers at 20 and 37 leave 21..36 between them, a run of 16, which still holds. Levels
        // absent from the points do not lengthen a run, and of equal runs the earliest is
        // reported.
        run = p.breather() ? 0 : run + 1;
        if (run > longestRun) longestRun = run, runEnd = p.level;
    }
    target("runs", "a breather at least every 16 levels", longestRun <= 16,
           "longest run without one: " + std::to_string(longestRun) + " levels, to level " + std::to_string(runEnd));

    std::vector<int> outOfOrder;
    for (const auto& [first, last] : orderGroups()) {
        // Starts above any win rate, so the first member of a group is never out of order. Each
        // later one is compared with the member just before it, and equal rates pass.
        double previous = 2;
        for (const CurvePoint& p : points) {
            if (p.level < first || p.level > last || !takesPartInOrder(p, first)) continue;
            if (p.lookAhead() > previous) outOfOrder.push_back(p.level);
            previous = p.lookAhead();
        }
    }
    target("order", "each chapter and wave in order of the look-ahead player's wins, most first", outOfOrder.empty(),
           "out of order: " + levelList(outOfOrder));

    int late = 0, lateHard = 0;
    for (const CurvePoint& p : points) {
        if (p.level < 90) continue;
        ++late;
        // Either condition is enough, and a level meeting both counts once. With all 48 levels
        // from 90 to 137 present, 24 must be hard.
        lateHard += (p.hasIdea() && p.ideas >= 2) || p.lookAhead() <= 0.3;
    }
    target("late", "from level 90 on, half the levels with two ideas or the look-ahead player at 30% or less",
           2 * lateHard >= late, std::to_string(lateHard) + " of " + std::to_string(late));

    const std::vector<int> longPlans = levelsWhere([](const CurvePoint& p) { return p.fewest > 28; });
    target("short", "every fewest plan 28 swipes or fewer", longPlans.empty(), "longer: " + levelList(longPlans));
    const std::vector<int> badSlack = levelsWhere([](const CurvePoint& p) { return p.slack() < 2 || p.slack() > 3; });
    target("slack", "2 or 3 spare swipes", badSlack.empty(), "otherwise: " + levelList(badSlack));

    const std::vector<int> noTrap = levelsWhere([](const CurvePoint& p) { return p.trap == "-"; });
    target("traps", "a trap on nine levels in ten", n - static_cast<int>(noTrap.size()) >= nineInTen,
           std::to_string(n - noTrap.size()) + " of " + std::to_string(n) + "; without: " + levelList(noTrap));
    // Counts the levels left after removing those won more than half the time, so exactly 50 of
    // 100 still qualifies. With 127 levels, 96 are needed: 96 * 4 is 384 against 381.
    const int greedyHalf = n - static_cast<int>(levelsWhere([](const CurvePoint& p) { return 2 * p.greedyWins > p.playouts; }).size());
    target("greedy", "the greedy player wins at most half the time on three levels in four", greedyHalf * 4 >= n * 3,
           std::to_string(greedyHalf) + " of " + std::to_string(n));
    return out;
}

}  // namespace levels
