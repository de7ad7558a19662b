// The curve a player meets: small boards of single blocks first; then each mechanic on its own
// (long blocks, length three, two-colour cutters, keys and chains, robots), then mixed; budgets
// from four spare swipes down to two; the Jelly Bomb and Box Eater levels built so that the
// booster visibly helps. Levels 50..137 are also shown mirrored, which the compiler checks.
#include "tools/levels/level_plan.h"

#include <algorithm>
#include <cstdio>

#include "tools/levels/curve_table.h"

namespace levels {

namespace {

// A booster a level is built to show off: a block whose removal saves two swipes or more (the
// Jelly Bomb), or a lane crossing four blocks or more (the Box Eater).
enum class Booster { None, Bomb, Eater };

// Where a hand-placed grid sits on the canvas; a zero pitch leaves it to the generator.
struct Spot {
    double x = 0, y = 0;
    int pitch = 0;
};

// Level 9's blocks: a full 4 x 7 board of singles and doubles, peeled from the outside in.
std::vector<FixedShape> levelNineShapes() {
    // Each entry is column, row, length, axis; singles pass axis 0, so the generator picks theirs.
    // The 6 singles and 11 doubles cover 6 + 22 = 28 squares, the whole 4 x 7 grid, so changing
    // one shape means changing its neighbours too.
    return {{0, 0, 1, 0}, {1, 0, 2, kVertical}, {2, 0, 2, kHorizontal}, {0, 1, 1, 0}, {2, 1, 2, kVertical},
            {3, 1, 1, 0}, {0, 2, 2, kVertical}, {1, 2, 1, 0}, {3, 2, 2, kVertical}, {1, 3, 2, kHorizontal},
            {0, 4, 1, 0}, {1, 4, 2, kHorizontal}, {3, 4, 2, kVertical}, {0, 5, 2, kHorizontal},
            {2, 5, 2, kVertical}, {0, 6, 2, kHorizontal}, {3, 6, 1, 0}};
}

// One planned level: its size, what is on it, how hard, and its title.
struct Planned {
    int level, columns, rows, blocks, colours;
    int singles, doubles, triples;   // weights of the block lengths 1, 2 and 3
    int twoColour, chains, robots;   // two-colour cutters, chains (as many keys), robots
    int minExtra, maxExtra;          // swipes beyond one per block that the best plan needs
    int slack;                       // spare swipes in the budget (two at least)
    const char* title;
    Spot spot = {};
    Booster booster = Booster::None;
    std::vector<FixedShape> (*shapes)() = nullptr;  // exactly these blocks
};

// Levels 3..50 and 150, one row each (1 and 2 are written by hand): each mechanic on its own
// chapter, budgets from four spare swipes down to two.
//   level  size  blocks colours  lengths 1/2/3  two-colour chains robots  extra  slack  title
const Planned kPlanned[] = {
    // Singles on small boards.
    {  3, 3, 3,  4, 2,  100,  0,  0,  0, 0, 0,  0, 1, 4,  "Two ways out: pick the side whose cutter matches."},
    {  4, 3, 3,  6, 3,  100,  0,  0,  0, 0, 0,  0, 1, 4,  "Six blocks, three colours: clear a lane before you use it.", {420, 668, 100}},
    {  5, 4, 4, 10, 3,  100,  0,  0,  0, 0, 0,  1, 2, 4,  "A fuller board: the order of cuts matters.", {470, 718, 100}},
    {  6, 4, 4,  9, 3,  100,  0,  0,  0, 0, 0,  2, 3, 4,  "One block holds up the rest: the Jelly Bomb removes it.", {}, Booster::Bomb},
    // Two-cell blocks.
    {  7, 4, 4,  8, 3,   50, 50,  0,  0, 0, 0,  0, 1, 4,  "Long blocks: they need a clear run to their cutter."},
    {  8, 4, 5, 10, 3,   45, 55,  0,  0, 0, 0,  1, 2, 3,  "Long blocks across each other's lanes."},
    {  9, 4, 7, 17, 4,  100,  0,  0,  0, 0, 0,  0, 3, 3,  "A packed board: peel it from the outside in.", {445, 868, 85}, Booster::None, levelNineShapes},
    { 10, 4, 5, 11, 3,   60, 40,  0,  0, 0, 0,  1, 3, 3,  "A crowded lane: the Box Eater clears a whole row.", {}, Booster::Eater},
    { 11, 4, 5, 11, 4,   50, 50,  0,  0, 0, 0,  2, 3, 3,  "Move one aside to let another through."},
    { 12, 5, 5, 13, 4,   50, 50,  0,  0, 0, 0,  1, 3, 3,  "Five columns of long and short blocks."},
    { 13, 6, 7, 21, 4,   55, 45,  0,  0, 0, 0,  2, 3, 3,  "The first big board: six columns, seven rows.", {490, 818, 75}},
    // Three-cell blocks.
    { 14, 4, 5,  9, 4,   40, 35, 25,  0, 0, 0,  0, 2, 3,  "Three-cell blocks: slow to clear, quick to block."},
    { 15, 5, 5, 12, 4,   40, 35, 25,  0, 0, 0,  1, 3, 3,  "Threes and twos in each other's way."},
    { 16, 5, 6, 14, 4,   40, 35, 25,  0, 0, 0,  2, 4, 3,  "A wall of long blocks."},
    { 17, 6, 9, 24, 4,   45, 35, 20,  0, 0, 0,  2, 3, 3,  "The largest board: six by nine.", {490, 878, 68}},
    // Two-colour cutters.
    { 18, 5, 5, 12, 4,   45, 40, 15,  2, 0, 0,  1, 2, 3,  "Two-colour cutters take either colour."},
    { 19, 4, 5, 10, 4,   45, 40, 15,  2, 0, 0,  1, 2, 3,  "A two-colour cutter opens a second way out."},
    { 20, 4, 5, 11, 4,   45, 40, 15,  2, 0, 0,  1, 2, 3,  "Two-colour cutters, one lane."},
    { 21, 5, 6, 16, 4,   45, 40, 15,  3, 0, 0,  1, 3, 3,  "Two-colour cutters on three sides."},
    { 22, 4, 5, 12, 4,   45, 40, 15,  3, 0, 0,  2, 3, 2,  "Choose which colour goes first."},
    { 23, 4, 5, 12, 4,   45, 40, 15,  3, 0, 0,  2, 3, 2,  "Long blocks and two-colour cutters."},
    { 24, 5, 5, 15, 5,   45, 40, 15,  4, 0, 0,  2, 4, 2,  "Five colours in play."},
    { 25, 4, 6, 15, 5,   45, 40, 15,  4, 0, 0,  0, 1, 2,  "A breather with two-colour cutters."},
    // Keys and chains.
    { 26, 4, 5, 10, 4,   45, 40, 15,  0, 1, 0,  1, 2, 3,  "A chained block moves once its key is cut."},
    { 27, 5, 6, 15, 4,   45, 40, 15,  0, 2, 0,  1, 2, 3,  "Two chains, two keys."},
    { 28, 4, 5, 10, 4,   45, 40, 15,  0, 2, 0,  1, 2, 3,  "The chained block still stops others."},
    { 29, 5, 5, 13, 4,   45, 40, 15,  0, 3, 0,  1, 2, 3,  "Keys first, then the way out."},
    { 30, 4, 6, 13, 4,   45, 40, 15,  0, 3, 0,  1, 3, 3,  "Three chains to break."},
    { 31, 5, 5, 13, 4,   45, 40, 15,  0, 2, 0,  1, 3, 2,  "A chain in the middle of the board."},
    { 32, 4, 5, 12, 4,   45, 40, 15,  0, 3, 0,  1, 3, 2,  "Keys behind long blocks."},
    { 33, 5, 6, 17, 4,   45, 40, 15,  2, 1, 0,  1, 3, 2,  "Keys and two-colour cutters."},
    { 34, 4, 5, 12, 4,   45, 40, 15,  2, 4, 0,  1, 4, 2,  "Four chains."},
    { 35, 5, 5, 15, 4,   45, 40, 15,  2, 3, 0,  0, 1, 2,  "A breather with a key."},
    // Robots.
    { 36, 4, 5, 10, 4,   45, 40, 15,  0, 0, 1,  1, 2, 3,  "A robot guards the cutters it walks past: wait for it."},
    { 37, 5, 6, 15, 4,   45, 40, 15,  0, 0, 1,  1, 2, 3,  "A robot on a long side."},
    { 38, 4, 5, 10, 4,   45, 40, 15,  0, 0, 2,  1, 2, 3,  "Two robots."},
    { 39, 4, 6, 12, 4,   45, 40, 15,  0, 0, 1,  1, 2, 3,  "Robots and long blocks."},
    { 40, 5, 5, 13, 4,   45, 40, 15,  3, 0, 1,  1, 2, 3,  "Robots and two-colour cutters."},
    { 41, 4, 6, 13, 4,   45, 40, 15,  0, 2, 1,  1, 3, 3,  "Robots and a chained block."},
    { 42, 4, 5, 11, 4,   45, 40, 15,  0, 0, 1,  2, 3, 2,  "Patience on every side."},
    { 43, 5, 6, 16, 4,   45, 40, 15,  0, 0, 1,  2, 3, 2,  "Threes with a robot."},
    { 44, 4, 5, 12, 5,   45, 40, 15,  0, 2, 1,  2, 3, 2,  "A robot by the key's cutter."},
    { 45, 4, 6, 14, 5,   45, 40, 15,  0, 2, 2,  2, 3, 2,  "Two robots and two chains."},
    { 46, 6, 5, 17, 5,   45, 40, 15,  3, 0, 1,  2, 4, 2,  "A wide board with robots."},
    { 47, 5, 7, 19, 5,   45, 40, 15,  0, 0, 2,  2, 4, 2,  "A tall board with robots."},
    { 48, 5, 6, 18, 5,   45, 40, 15,  3, 3, 2,  3, 4, 2,  "Everything so far."},
    { 49, 6, 7, 24, 5,   45, 40, 15,  0, 0, 2,  0, 1, 2,  "A breather before the mirror."},
    // The mirror, and the spare board beyond the cycle.
    { 50, 5, 7, 22, 5,   50, 40, 10,  2, 0, 0,  2, 4, 2,  "The board turns in the mirror from here on.", {465, 853, 80}},
    {150, 5, 6, 15, 4,   45, 40, 15,  2, 2, 0,  1, 3, 2,  "A spare board beyond the cycle.", {475, 740, 80}},
};

LevelWish wish(const Planned& p) {
    LevelWish w;
    w.level = p.level;
    w.title = p.title;
    w.columns = p.columns;
    w.rows = p.rows;
    w.blocks = p.blocks;
    w.colours = p.colours;
    w.seed = 1000 + static_cast<uint64_t>(p.level);
    w.anchorX = p.spot.x, w.anchorY = p.spot.y, w.pitch = p.spot.pitch;
    w.weightSingle = p.singles, w.weightDouble = p.doubles, w.weightTriple = p.triples;
    w.twoColourMachines = p.twoColour, w.chains = p.chains, w.robots = p.robots;
    w.minExtra = p.minExtra, w.maxExtra = p.maxExtra;
    w.slack = std::max(p.slack, 2);  // a slip is forgiven, the board's traps are not
    w.bombHelps = p.booster == Booster::Bomb;
    w.eaterHelps = p.booster == Booster::Eater;
    if (p.shapes) w.shapes = p.shapes();
    return w;
}

// Levels 51..137 mix every mechanic, in waves of eight that rise in difficulty and end in a
// breather, over three stages of growing boards and longer blocks.
LevelWish mixedWish(int n) {
    const int wave = (n - 51) % 8;  // 0..7: 7 is the breather
    const int stage = (n - 51) / 29;  // 0, 1, 2
    static const int sizes[][2] = {{4, 5}, {5, 5}, {4, 6}, {5, 6}, {6, 6}, {5, 7}, {6, 7}, {4, 5},
                                   {5, 8}, {6, 8}, {4, 8}, {6, 9}, {5, 9}, {3, 6}, {4, 7}, {6, 5}};
    const int c = sizes[(n * 7) % 16][0], r = sizes[(n * 7) % 16][1];
    const bool breather = wave == 7;
    char title[96];
    std::snprintf(title, sizeof title, "Mixed board %d", n);
    const Planned p{n, c, r, std::min(c * r * std::min(58, 42 + 2 * wave + 4 * stage) / 100, 28),
                    4 + (n % 3 != 1) * (stage >= 1),
                    45 - 5 * stage, 40, 15 + 5 * stage,
                    n % 3 == 1 ? 2 + stage : n % 5 == 0 ? 1 : 0,
                    (n % 3 == 0 || n % 3 == 2) && !breather ? 1 + (n + stage) % 3 : 0,
                    n % 3 != 1 && wave % 2 == 0 ? 1 + (wave >= 4) : 0,
                    breather ? 0 : 1 + wave / 3 + stage, breather ? 2 : 2 + wave / 2 + stage,
                    breather ? 3 : 2, title};
    LevelWish w = wish(p);
    w.titleFromBoard = true;
    if (c * r >= 48) w.seconds = 150;  // the largest boards need longer searches
    return w;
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
    for (const Planned& p : kPlanned)
        if (p.level <= 50) plan.push_back(wish(p));
    for (int n = 51; n <= 137; ++n) plan.push_back(mixedWish(n));
    for (const Planned& p : kPlanned)
        if (p.level > 137) plan.push_back(wish(p));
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
