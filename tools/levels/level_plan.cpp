// The curve a player meets: small boards of single blocks first; then each mechanic on its own
// (long blocks, length three, two-colour cutters, keys and chains, robots), then mixed; budgets
// from four spare swipes down to one; the Jelly Bomb and Box Eater levels built so that the
// booster visibly helps. Levels 50..137 are also shown mirrored, which the compiler checks.
#include "tools/levels/level_plan.h"

#include <algorithm>
#include <cstdio>

#include "tools/levels/curve_table.h"

namespace levels {

namespace {

LevelWish wish(int level, const char* title, int c, int r, int blocks, int colours) {
    LevelWish w;
    w.level = level;
    w.title = title;
    w.columns = c;
    w.rows = r;
    w.blocks = blocks;
    w.colours = colours;
    w.seed = 1000 + static_cast<uint64_t>(level);
    return w;
}

void mix(LevelWish& w, int singles, int doubles, int triples) {
    w.weightSingle = singles;
    w.weightDouble = doubles;
    w.weightTriple = triples;
}

void hardness(LevelWish& w, int minExtra, int maxExtra, int slack) {
    w.minExtra = minExtra;
    w.maxExtra = maxExtra;
    // Two spare swipes at least: a slip is forgiven, the board's traps are not.
    w.slack = std::max(slack, 2);
}

// Level 9's blocks: a full 4 x 7 board of singles and doubles, peeled from the outside in.
std::vector<FixedShape> levelNineShapes() {
    return {{0, 0, 1, 0}, {1, 0, 2, kVertical}, {2, 0, 2, kHorizontal}, {0, 1, 1, 0}, {2, 1, 2, kVertical},
            {3, 1, 1, 0}, {0, 2, 2, kVertical}, {1, 2, 1, 0}, {3, 2, 2, kVertical}, {1, 3, 2, kHorizontal},
            {0, 4, 1, 0}, {1, 4, 2, kHorizontal}, {3, 4, 2, kVertical}, {0, 5, 2, kHorizontal},
            {2, 5, 2, kVertical}, {0, 6, 2, kHorizontal}, {3, 6, 1, 0}};
}

}  // namespace

bool plannedBreather(int level) {
    static const int kBreathers[] = {13, 25, 35, 49, 58, 66, 74, 82, 98, 114, 130};
    return std::find(std::begin(kBreathers), std::end(kBreathers), level) != std::end(kBreathers);
}

bool opensAChapter(int level) {
    for (const Chapter& c : chapters())
        if (c.first == level && c.first >= 11 && c.last <= 49) return true;
    return false;
}

std::vector<LevelWish> levelPlan() {
    std::vector<LevelWish> plan;
    auto add = [&](LevelWish w) { plan.push_back(std::move(w)); };

    // Singles on small boards.
    {
        LevelWish w = wish(3, "Two ways out: pick the side whose cutter matches.", 3, 3, 4, 2);
        hardness(w, 0, 1, 4);
        add(w);
    }
    {
        LevelWish w = wish(4, "Six blocks, three colours: clear a lane before you use it.", 3, 3, 6, 3);
        w.anchorX = 420, w.anchorY = 668, w.pitch = 100;
        hardness(w, 0, 1, 4);
        add(w);
    }
    {
        LevelWish w = wish(5, "A fuller board: the order of cuts matters.", 4, 4, 10, 3);
        w.anchorX = 470, w.anchorY = 718, w.pitch = 100;
        hardness(w, 1, 2, 4);
        add(w);
    }
    {
        LevelWish w = wish(6, "One block holds up the rest: the Jelly Bomb removes it.", 4, 4, 9, 3);
        w.bombHelps = true;
        hardness(w, 2, 3, 4);
        add(w);
    }
    // Two-cell blocks.
    {
        LevelWish w = wish(7, "Long blocks: they need a clear run to their cutter.", 4, 4, 8, 3);
        mix(w, 50, 50, 0);
        hardness(w, 0, 1, 4);
        add(w);
    }
    {
        LevelWish w = wish(8, "Long blocks across each other's lanes.", 4, 5, 10, 3);
        mix(w, 45, 55, 0);
        hardness(w, 1, 2, 3);
        add(w);
    }
    {
        LevelWish w = wish(9, "A packed board: peel it from the outside in.", 4, 7, 17, 4);
        w.anchorX = 445, w.anchorY = 868, w.pitch = 85;
        w.shapes = levelNineShapes();
        w.blocks = 17;
        hardness(w, 0, 3, 3);
        add(w);
    }
    {
        LevelWish w = wish(10, "A crowded lane: the Box Eater clears a whole row.", 4, 5, 11, 3);
        mix(w, 60, 40, 0);
        w.eaterHelps = true;
        hardness(w, 1, 3, 3);
        add(w);
    }
    {
        LevelWish w = wish(11, "Move one aside to let another through.", 4, 5, 11, 4);
        mix(w, 50, 50, 0);
        hardness(w, 2, 3, 3);
        add(w);
    }
    {
        LevelWish w = wish(12, "Five columns of long and short blocks.", 5, 5, 13, 4);
        mix(w, 50, 50, 0);
        hardness(w, 1, 3, 3);
        add(w);
    }
    {
        LevelWish w = wish(13, "The first big board: six columns, seven rows.", 6, 7, 21, 4);
        w.anchorX = 490, w.anchorY = 818, w.pitch = 75;
        mix(w, 55, 45, 0);
        hardness(w, 2, 3, 3);
        add(w);
    }
    // Three-cell blocks.
    for (int n = 14; n <= 16; ++n) {
        static const char* titles[] = {"Three-cell blocks: slow to clear, quick to block.",
                                       "Threes and twos in each other's way.", "A wall of long blocks."};
        LevelWish w = wish(n, titles[n - 14], n == 14 ? 4 : 5, n == 14 ? 5 : n == 15 ? 5 : 6, n == 14 ? 9 : n == 15 ? 12 : 14, 4);
        mix(w, 40, 35, 25);
        hardness(w, n - 14, n - 12, 3);
        add(w);
    }
    {
        LevelWish w = wish(17, "The largest board: six by nine.", 6, 9, 24, 4);
        w.anchorX = 490, w.anchorY = 878, w.pitch = 68;
        mix(w, 45, 35, 20);
        hardness(w, 2, 3, 3);
        add(w);
    }
    // Two-colour cutters.
    for (int n = 18; n <= 25; ++n) {
        static const char* titles[] = {"Two-colour cutters take either colour.",
                                       "A two-colour cutter opens a second way out.",
                                       "Two-colour cutters, one lane.",
                                       "Two-colour cutters on three sides.",
                                       "Choose which colour goes first.",
                                       "Long blocks and two-colour cutters.",
                                       "Five colours in play.",
                                       "A breather with two-colour cutters."};
        const int c = 4 + (n % 3 == 0), r = 5 + (n % 4 == 1);
        LevelWish w = wish(n, titles[n - 18], c, r, std::min(c * r / 2 + (n - 18) / 2, c * r - 4), n >= 24 ? 5 : 4);
        mix(w, 45, 40, 15);
        w.twoColourMachines = 2 + (n - 18) / 3;
        hardness(w, n == 25 ? 0 : 1 + (n - 18) / 4, n == 25 ? 1 : 2 + (n - 18) / 3, n >= 22 ? 2 : 3);
        add(w);
    }
    // Keys and chains.
    for (int n = 26; n <= 35; ++n) {
        static const char* titles[] = {"A chained block moves once its key is cut.",
                                       "Two chains, two keys.",
                                       "The chained block still stops others.",
                                       "Keys first, then the way out.",
                                       "Three chains to break.",
                                       "A chain in the middle of the board.",
                                       "Keys behind long blocks.",
                                       "Keys and two-colour cutters.",
                                       "Four chains.",
                                       "A breather with a key."};
        const int c = 4 + (n % 2), r = 5 + (n % 3 == 0);
        LevelWish w = wish(n, titles[n - 26], c, r, std::min(c * r / 2 + (n - 26) / 3, c * r - 4), 4);
        mix(w, 45, 40, 15);
        w.chains = n == 26 ? 1 : n == 27 ? 2 : n == 30 ? 3 : n == 34 ? 4 : 1 + n % 3;
        w.twoColourMachines = n >= 33 ? 2 : 0;
        hardness(w, n == 35 ? 0 : 1, n == 35 ? 1 : 2 + (n - 26) / 4, n >= 31 ? 2 : 3);
        add(w);
    }
    // Robots.
    for (int n = 36; n <= 49; ++n) {
        static const char* titles[] = {"A robot guards the cutters it walks past: wait for it.",
                                       "A robot on a long side.",
                                       "Two robots.",
                                       "Robots and long blocks.",
                                       "Robots and two-colour cutters.",
                                       "Robots and a chained block.",
                                       "Patience on every side.",
                                       "Threes with a robot.",
                                       "A robot by the key's cutter.",
                                       "Two robots and two chains.",
                                       "A wide board with robots.",
                                       "A tall board with robots.",
                                       "Everything so far.",
                                       "A breather before the mirror."};
        const int c = 4 + (n % 3 == 1) + (n >= 46), r = 5 + (n % 2) + (n >= 47);
        LevelWish w = wish(n, titles[n - 36], c, r, std::min(c * r / 2 + (n - 36) / 4, c * r - 4), n >= 44 ? 5 : 4);
        mix(w, 45, 40, 15);
        w.robots = (n == 38 || n == 45 || n >= 47) ? 2 : 1;
        w.chains = (n == 41 || n == 44) ? 2 : n == 45 ? 2 : n == 48 ? 3 : 0;
        w.twoColourMachines = (n == 40 || n == 46 || n == 48) ? 3 : 0;
        hardness(w, n == 49 ? 0 : 1 + (n - 36) / 6, n == 49 ? 1 : 2 + (n - 36) / 5, n >= 42 ? 2 : 3);
        add(w);
    }
    {
        LevelWish w = wish(50, "The board turns in the mirror from here on.", 5, 7, 22, 5);
        w.anchorX = 465, w.anchorY = 853, w.pitch = 80;
        mix(w, 50, 40, 10);
        w.twoColourMachines = 2;
        hardness(w, 2, 4, 2);
        add(w);
    }
    // The rest: every mechanic mixed, in waves of rising difficulty with a breather after each.
    for (int n = 51; n <= 137; ++n) {
        const int wave = (n - 51) % 8;  // 0..7: 7 is the breather
        const int stage = (n - 51) / 29;  // 0, 1, 2
        static const int sizes[][2] = {{4, 5}, {5, 5}, {4, 6}, {5, 6}, {6, 6}, {5, 7}, {6, 7}, {4, 5},
                                       {5, 8}, {6, 8}, {4, 8}, {6, 9}, {5, 9}, {3, 6}, {4, 7}, {6, 5}};
        const int c = sizes[(n * 7) % 16][0], r = sizes[(n * 7) % 16][1];
        char title[96];
        std::snprintf(title, sizeof title, "Mixed board %d", n);
        LevelWish w = wish(n, "", c, r, std::min(c * r * std::min(58, 42 + 2 * wave + 4 * stage) / 100, 28),
                           4 + (n % 3 != 1) * (stage >= 1));
        w.title = title;
        w.titleFromBoard = true;
        mix(w, 45 - 5 * stage, 40, 15 + 5 * stage);
        w.twoColourMachines = n % 3 == 1 ? 2 + stage : n % 5 == 0 ? 1 : 0;
        w.chains = (n % 3 == 0 || n % 3 == 2) && wave != 7 ? 1 + (n + stage) % 3 : 0;
        w.robots = n % 3 != 1 && wave % 2 == 0 ? 1 + (wave >= 4) : 0;
        if (c * r >= 48) w.seconds = 150;  // the largest boards need longer searches
        if (wave == 7) hardness(w, 0, 2, 3);
        else hardness(w, 1 + wave / 3 + stage, 2 + wave / 2 + stage, wave >= 4 ? 1 : 2);
        add(w);
    }
    {
        LevelWish w = wish(150, "A spare board beyond the cycle.", 5, 6, 15, 4);
        w.anchorX = 475, w.anchorY = 740, w.pitch = 80;
        mix(w, 45, 40, 15);
        w.twoColourMachines = 2;
        w.chains = 2;
        hardness(w, 1, 3, 2);
        add(w);
    }
    // From level 11 on every board hides a trap. A swipe never loses a board for good, and none
    // met costs more than three or four swipes to make good, so a trap needs a budget of two
    // spare swipes: robot levels keep the ones their robots cost a careless player.
    for (LevelWish& w : plan) {
        w.wantTrap = w.level >= 11 && w.level <= 137;
        if (w.wantTrap && w.robots == 0) w.slack = 2;
    }
    // And asks the player to see something: natural swipes alone never win it. The breathers
    // ask for nothing and are won by the look-ahead player at least seven times in ten; the
    // first level of each mechanic asks for exactly one idea and is won by that player half the
    // time or more, but not always. No plan is longer than a phone player will count.
    for (LevelWish& w : plan) {
        if (w.level < 11 || w.level > 137) continue;
        w.breather = plannedBreather(w.level);
        w.wantIdea = !w.breather;
        if (w.breather) {
            w.lookAheadMin = 0.7;
            w.minExtra = 0;
        }
        if (opensAChapter(w.level)) {
            w.minIdeas = w.maxIdeas = 1;
            w.lookAheadMin = 0.5;
            w.lookAheadMax = 0.85;
        }
        if (w.shapes.empty()) w.blocks = std::min(w.blocks, w.maxFewest - w.minExtra - 1);
    }
    return plan;
}

}  // namespace levels
