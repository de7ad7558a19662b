// The player model against plain breadth-first distances on random boards, the title checker,
// and what the shipped levels promise a player (the measurement in levels/curve.tsv is proven
// current by the level_curve_current test).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <functional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/levels/curve_table.h"
#include "tools/levels/cutters.h"
#include "tools/levels/generator.h"
#include "tools/levels/level_titles.h"
#include "tools/levels/quality.h"

namespace {

using namespace levels;

// Fewest swipes from `from` by plain breadth-first search; cap + 1 when more than `cap`.
int distance(const Board& board, const State& from, int cap) {
    std::unordered_map<State, int, StateHash> depth{{from, 0}};
    std::deque<State> queue{from};
    while (!queue.empty()) {
        const State s = queue.front();
        queue.pop_front();
        const int d = depth[s];
        if (board.isWon(s)) return d;
        if (d >= cap) continue;
        for (const Move& m : board.usefulMoves(s))
            if (auto r = board.apply(s, m); !depth.count(r->state)) {
                depth[r->state] = d + 1;
                queue.push_back(r->state);
            }
    }
    return cap + 1;
}

LevelSource randomLevel(uint64_t seed) {
    LevelWish w;
    w.level = 20;
    w.columns = 3 + seed % 2;
    w.rows = 3 + seed % 2;
    w.blocks = 5 + seed % 3;
    w.weightDouble = 40;
    w.colours = 3;
    w.twoColourMachines = seed % 3 == 0 ? 2 : 0;
    w.chains = seed % 4 == 0 ? 1 : 0;
    w.seed = seed;
    w.candidates = 1;
    w.attempts = 3;
    w.climbSteps = 10;
    w.maxExtra = 3;
    w.slack = 2;
    GenerateResult g = generateLevel(w);
    return g.level ? *g.level : LevelSource{};
}

TEST(PlayerModel, FatalFirstSwipesAreTheOnesBreadthFirstSearchCannotWin) {
    int boards = 0, fatal = 0;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        LevelSource lv = randomLevel(seed);
        if (lv.blocks.empty()) continue;
        Board board(lv);
        // With no slack at all, any swipe off every shortest plan loses.
        lv.moves = distance(board, board.initial(), 40);
        QualityOptions o;
        o.playouts = 8;
        const LevelQuality q = measureLevel(lv, o);
        ASSERT_TRUE(q.solved && q.optimal) << "seed " << seed;
        EXPECT_EQ(q.fewest, lv.moves);
        EXPECT_EQ(q.slack(), 0);
        int expectFatal = 0, expectDeep = 0, expectWinning = 0;
        for (const Move& m : board.usefulMoves(board.initial())) {
            const int d = distance(board, board.apply(board.initial(), m)->state, lv.moves + o.deepExtra);
            expectFatal += d > lv.moves - 1;
            expectDeep += d > lv.moves - 1 + o.deepExtra;
            expectWinning += d <= lv.moves - 1;
        }
        EXPECT_EQ(q.firstMoves, static_cast<int>(board.usefulMoves(board.initial()).size())) << "seed " << seed;
        EXPECT_EQ(q.fatalFirst, expectFatal) << "seed " << seed;
        EXPECT_EQ(q.deepFirst, expectDeep) << "seed " << seed;
        EXPECT_EQ(q.winningFirstMoves, expectWinning) << "seed " << seed;
        EXPECT_EQ(q.unknown, 0) << "seed " << seed;
        fatal += q.fatalFirst;
        ++boards;
    }
    EXPECT_GT(boards, 20);
    EXPECT_GT(fatal, 0) << "no board had a swipe to get wrong: the comparison proved nothing";
}

TEST(PlayerModel, PlayoutsAreTheSameForASeedAndFollowTheirPlayers) {
    LevelSource lv;
    for (uint64_t seed = 1; lv.blocks.empty(); ++seed) lv = randomLevel(seed);
    QualityOptions o;
    o.playouts = 40;
    const LevelQuality a = measureLevel(lv, o), b = measureLevel(lv, o);
    EXPECT_EQ(a.greedyWins, b.greedyWins);
    EXPECT_EQ(a.randomWins, b.randomWins);
    EXPECT_EQ(a.fatalCuts, b.fatalCuts);
    EXPECT_EQ(a.playouts, 40);
    // A budget of the fewest exactly: only perfect play wins; a budget far beyond it forgives all.
    LevelSource loose = lv;
    loose.moves = a.fewest + 60;
    const LevelQuality l = measureLevel(loose, o);
    EXPECT_EQ(l.fatalFirst, 0);
    EXPECT_EQ(l.fatalCuts, 0);
    EXPECT_EQ(l.greedyWins, 40) << "sixty spare swipes: the greedy player always finishes";
    LevelSource tight = lv;
    tight.moves = a.fewest;
    const LevelQuality t = measureLevel(tight, o);
    EXPECT_LE(t.greedyWins, l.greedyWins);
    EXPECT_LE(t.randomWins, l.randomWins);
}

// The editor shows each measure's start and what is known by then: the stages come in order,
// each once, the first swipes are counted before the idea is searched, and the watched run
// measures what an unwatched one does.
TEST(PlayerModel, StagesAreToldInOrderWithWhatIsKnownSoFar) {
    LevelSource lv;
    for (uint64_t seed = 3; lv.blocks.empty(); ++seed) lv = randomLevel(seed);
    QualityOptions o;
    o.playouts = 20;
    std::vector<std::string> stages;
    int firstMovesAtIdea = -1, ideasAtPlayers = -1;
    o.stage = [&](const char* stage, const LevelQuality& sofar) {
        stages.push_back(stage);
        if (stages.back() == "idea") firstMovesAtIdea = sofar.firstMoves;
        if (stages.back() == "greedy and random players") ideasAtPlayers = sofar.idea.ideas;
    };
    const LevelQuality watched = measureLevel(lv, o);
    ASSERT_TRUE(watched.solved);
    EXPECT_EQ(stages, (std::vector<std::string>{"first swipes", "idea", "natural swipes", "look-ahead player",
                                                "greedy and random players"}));
    EXPECT_EQ(firstMovesAtIdea, watched.firstMoves);
    EXPECT_EQ(ideasAtPlayers, watched.idea.ideas);
    o.stage = nullptr;
    const LevelQuality plain = measureLevel(lv, o);
    EXPECT_EQ(qualityRow(plain), qualityRow(watched));
}

// A board moved to another number, retitled, placed elsewhere or given another robot walk plays
// the same games: the order of a chapter can then be set by what its boards measure.
TEST(PlayerModel, PlayoutsFollowTheBoardNotItsNumber) {
    std::vector<LevelSource> boards;
    for (uint64_t seed = 1; boards.size() < 3 && seed < 40; ++seed)
        if (LevelSource lv = randomLevel(seed); !lv.blocks.empty()) boards.push_back(lv);
    ASSERT_EQ(boards.size(), 3u);
    QualityOptions o;
    o.playouts = 30;
    struct Case {
        const char* what;
        std::function<void(LevelSource&)> change;
    } cases[] = {
        {"another number", [](LevelSource& lv) { lv.level += 37; }},
        {"another title", [](LevelSource& lv) { lv.title = "Somewhere else."; }},
        {"another place on the canvas", [](LevelSource& lv) { lv.anchorX -= 20, lv.pitch -= 5; }},
        {"a robot walk", [](LevelSource& lv) { lv.robots.push_back({kBottom, 2 * lv.columns + lv.rows, 2 * lv.columns + lv.rows - 1, 0}); }},
    };
    int differ = 0;
    for (const LevelSource& lv : boards) {
        const LevelQuality here = measureLevel(lv, o);
        for (const Case& c : cases) {
            LevelSource moved = lv;
            c.change(moved);
            EXPECT_EQ(boardFingerprint(moved), boardFingerprint(lv)) << c.what;
            const LevelQuality there = measureLevel(moved, o);
            EXPECT_EQ(there.lookAheadWins, here.lookAheadWins) << c.what;
            EXPECT_EQ(there.greedyWins, here.greedyWins) << c.what;
            EXPECT_EQ(there.randomWins, here.randomWins) << c.what;
            EXPECT_EQ(there.fatalCuts, here.fatalCuts) << c.what;
        }
        // What the cell model plays does change the seed: a block of another colour, one cutter.
        LevelSource recoloured = lv;
        recoloured.blocks[0].colour = recoloured.blocks[0].colour % 6 + 1;
        LevelSource recut = lv;
        recut.machines[0].second = recut.machines[0].colour % 6 + 1;
        EXPECT_NE(boardFingerprint(recoloured), boardFingerprint(lv));
        EXPECT_NE(boardFingerprint(recut), boardFingerprint(lv));
        differ += here.randomWins > 0 && here.randomWins < o.playouts;
    }
    EXPECT_GT(differ, 0) << "the random player always won or always lost: the seeds did not matter";
}

LevelSource titled(const char* title, const char* extraBlockWords = "", const char* robot = "") {
    std::string text = std::string("# ") + title + R"(
level 20
size 3 x 3
anchor 420 668
pitch 100
scale 1
moves 12
board
      R  B  G
   G  b  .  a  R
   B  .  c  .  P
   P  e  e  d  B
      Y  BY R
block a R vertical
block b B horizontal )" + extraBlockWords + R"(
block c B vertical
block d R vertical key
block e P chains 1
)" + robot;
    ParseResult p = parseLevelSource(text, "title.txt");
    EXPECT_TRUE(p.level) << (p.errors.empty() ? "" : p.errors.front().text());
    return p.level ? *p.level : LevelSource{};
}

TEST(Titles, NameOnlyWhatTheBoardHas) {
    struct Case {
        const char* title;
        std::vector<std::string> untrue;
    } cases[] = {
        {"A chained block and its key.", {}},
        {"Two-colour cutters and long blocks.", {}},
        {"One chain.", {}},
        {"Two chains, two keys.", {"two chains", "two keys"}},
        {"A wall of threes.", {"threes"}},
        {"A robot by the key's cutter.", {"robot"}},
        {"Five colours in play.", {}},  // R, B, G, P and Y, on blocks and cutters
        {"Four colours in play.", {"four colours"}},
    };
    for (const Case& c : cases) EXPECT_EQ(untrueTitleWords(titled(c.title)), c.untrue) << c.title;
    EXPECT_TRUE(untrueTitleWords(titled("A robot walks here.", "", "robot bottom 9 7\n")).empty());
    // Titles written from the board say what is there.
    const LevelSource lv = titled("x", "", "robot bottom 9 7\n");
    LevelSource named = lv;
    named.level = 60;
    named.title = titleFromBoard(named, false);
    EXPECT_EQ(named.title, "Mixed board 60: a key, a robot, two-colour cutters and long blocks.");
    EXPECT_TRUE(untrueTitleWords(named).empty());
    EXPECT_EQ(titleFromBoard(named, true), "Mixed board 60: a breather with a key, a robot, two-colour cutters and long blocks.");
}

std::vector<CurvePoint> shippedCurve() {
    std::vector<CurvePoint> points;
    std::string error;
    EXPECT_TRUE(readCurveTable(std::string(QUILLOR_SOURCE_DIR) + "/levels/curve.tsv", points, error)) << error;
    return points;
}

TEST(ShippedLevelQuality, TitlesTellTheTruth) {
    LevelSet set = loadLevelDirectory(std::string(QUILLOR_SOURCE_DIR) + "/levels");
    ASSERT_TRUE(set.errors.empty());
    ASSERT_GT(set.levels.size(), 130u);
    for (const LevelSource& lv : set.levels) {
        std::string words;
        for (const std::string& w : untrueTitleWords(lv)) words += " [" + w + "]";
        EXPECT_TRUE(words.empty()) << lv.file << ": \"" << lv.title << "\" names what the board lacks:" << words;
    }
}

// A two-colour cutter the fewest plan never cuts at is a symbol the player reads for nothing.
// (Keys and chains need no such check: every block is cut, so every key reaches its chain.)
TEST(ShippedLevelQuality, EveryTwoColourCutterIsCutAt) {
    LevelSet set = loadLevelDirectory(std::string(QUILLOR_SOURCE_DIR) + "/levels");
    ASSERT_TRUE(set.errors.empty());
    int withTwoColour = 0;
    for (const LevelSource& lv : set.levels) {
        if (levelIsKeptAsDrawn(lv.level)) continue;
        withTwoColour += std::any_of(lv.machines.begin(), lv.machines.end(), [](const SourceMachine& m) { return m.second; });
        std::string unused;
        for (int m : unusedTwoColourCutters(lv)) unused += " " + std::to_string(m);
        EXPECT_TRUE(unused.empty()) << lv.file << ": the fewest plan never cuts at two-colour cutter" << unused
                                    << " (build/tools/level_generator --plain-unused " << lv.level << ")";
    }
    EXPECT_GT(withTwoColour, 30) << "the check saw too few two-colour cutters to mean anything";
}

TEST(PlainUnusedCutters, AnUnusedCutterBecomesPlainAndTheSpareSwipesStay) {
    // The left cutter takes blue and yellow, and no block of those colours exists.
    const std::string text = "# Plain.\nlevel 20\nsize 3 x 2\nanchor 400 700\npitch 100\nscale 1\nmoves 5\n\n"
                             "board\n     R  B  G\n  BY a  .  c  R\n  B  .  .  .  B\n     R  B  G\n\n"
                             "block a R horizontal\nblock c G vertical\n";
    ParseResult p = parseLevelSource(text, "plain.txt");
    ASSERT_TRUE(p.level) << (p.errors.empty() ? "" : p.errors.front().text());
    LevelSource lv = *p.level;
    const std::vector<int> unused = unusedTwoColourCutters(lv);
    ASSERT_EQ(unused.size(), 1u);
    const PlainResult r = plainUnusedTwoColourCutters(lv);
    EXPECT_EQ(r.plained, 1);
    EXPECT_EQ(r.fewestBefore, 2);
    EXPECT_EQ(lv.machines[unused[0] - 1].colour, colourFromLetter('B'));
    EXPECT_EQ(lv.machines[unused[0] - 1].second, 0);
    EXPECT_TRUE(unusedTwoColourCutters(lv).empty());
    EXPECT_EQ(lv.moves - r.fewestAfter, 3) << "the budget keeps its spare swipes";
    EXPECT_TRUE(checkLevelSource(lv).empty());
}

TEST(ShippedLevelQuality, SpareSwipesAndCarelessPlayers) {
    const std::vector<CurvePoint> curve = shippedCurve();
    ASSERT_GT(curve.size(), 130u) << "levels/curve.tsv missing; run build/tools/level_curve";
    int considered = 0;
    for (const CurvePoint& m : curve) {
        if (m.level < 11 || m.level > 137) continue;
        ++considered;
        EXPECT_GE(m.slack(), 2) << "level " << m.level << ": a slip must be forgiven";
    }
    EXPECT_EQ(considered, 127);
}

// A title that promises a breather is one: the level asks for no idea.
TEST(ShippedLevelQuality, ABreatherByTitleIsOne) {
    LevelSet set = loadLevelDirectory(std::string(QUILLOR_SOURCE_DIR) + "/levels");
    ASSERT_TRUE(set.errors.empty());
    const std::vector<CurvePoint> curve = shippedCurve();
    int titled = 0;
    for (const LevelSource& lv : set.levels) {
        if (lv.title.find("breather") == std::string::npos) continue;
        ++titled;
        auto p = std::find_if(curve.begin(), curve.end(), [&](const CurvePoint& c) { return c.level == lv.level; });
        ASSERT_NE(p, curve.end()) << lv.file;
        EXPECT_TRUE(p->breather()) << lv.file << ": \"" << lv.title << "\" asks for " << p->ideas << " ideas";
    }
    EXPECT_GT(titled, 5);
}

// What the curve of levels 11..137 must be (curve_table.h), measured on the shipped levels.
// A swipe never loses a board for good (BoardModel.HoldsForGoodAreLostAndNoSwipeMakesOne), so a
// trap is one of the budget, and deep traps are not asked for.
TEST(ShippedLevelQuality, TheCurveHoldsItsTargets) {
    const std::vector<CurvePoint> curve = shippedCurve();
    ASSERT_GT(curve.size(), 130u) << "levels/curve.tsv missing; run build/tools/level_curve";
    // Targets the shipped levels do not meet yet; each is named in levels/README.md with why.
    const std::vector<std::string> notYet = {};
    for (const CurveTarget& t : judgeCurve(curve)) {
        std::printf("%-5s %s: %s\n", t.holds ? "holds" : "MISS", t.name.c_str(), t.detail.c_str());
        const bool excused = std::find(notYet.begin(), notYet.end(), t.key) != notYet.end();
        if (excused) EXPECT_FALSE(t.holds) << t.name << ": holds now; take it off the list of targets not met yet";
        else EXPECT_TRUE(t.holds) << t.name << ": " << t.detail;
    }
}

}  // namespace

// Where the sources of each chapter and wave move so that the look-ahead player's wins fall
// inside it; what moves and what stays, case by case on the wave 59..66 and the robot chapter.
TEST(CurveOrder, SourcesMoveInsideTheirGroupUntilTheWinsFall) {
    auto point = [](int level, int wins, int ideas = 1) {
        CurvePoint p;
        p.level = level, p.lookAheadWins = wins, p.playouts = 100, p.ideas = ideas;
        return p;
    };
    struct Case {
        const char* what;
        std::vector<CurvePoint> points;
        std::map<int, int> moves;
    };
    const Case cases[] = {
        {"an ordered wave stays", {point(59, 5), point(60, 50), point(61, 40), point(62, 40), point(66, 80, 0)}, {}},
        {"two out of order swap", {point(60, 50), point(61, 10), point(62, 30)}, {{61, 62}, {62, 61}}},
        {"a new board at the end moves up, the others one down",
         {point(60, 50), point(61, 40), point(62, 30), point(63, 45)}, {{61, 62}, {62, 63}, {63, 61}}},
        {"the first level and the breather keep their numbers",
         {point(59, 1), point(60, 10), point(61, 60), point(66, 99, 0), point(65, 70)},
         {{60, 65}, {65, 60}}},
        {"equal wins keep their order", {point(60, 20), point(61, 20), point(62, 30)}, {{60, 61}, {61, 62}, {62, 60}}},
        {"no source leaves its group", {point(64, 1), point(65, 2), point(67, 90), point(68, 3), point(69, 80)},
         {{64, 65}, {65, 64}, {68, 69}, {69, 68}}},
        {"a board kept as first drawn stays", {point(14, 60), point(15, 10), point(16, 20), point(17, 99)},
         {{15, 16}, {16, 15}}},
        {"the robot chapter's opening stays", {point(36, 100), point(37, 40), point(38, 60)}, {{37, 38}, {38, 37}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orderMoves(c.points), c.moves) << c.what;
        // Moved so, every group holds the order target.
        std::vector<CurvePoint> moved = c.points;
        for (CurvePoint& p : moved)
            if (auto m = c.moves.find(p.level); m != c.moves.end()) p.level = m->second;
        std::sort(moved.begin(), moved.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.level < b.level; });
        for (const CurveTarget& t : judgeCurve(moved)) {
            if (t.key == "order") {
                EXPECT_TRUE(t.holds) << c.what << ": " << t.detail;
            }
        }
    }
}
