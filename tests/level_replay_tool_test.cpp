// The level-replay tool on the real game: the runs that need a player's patience or a booster (the
// guided first level, the booster tutorials, a robot in the way, a mirrored board) are won and
// written as scripts that quillor-sim plays to the same end; random swipes agree with the cell
// model; a source the game was not built from is named with what differs; the Box Eater's lane
// on the cell model; the dump's robot sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tools/levels/level_source.h"
#include "tools/replay/level_replay.h"
#include "sim/sim_script.h"
#include "sim/simulator.h"

namespace {

const levels::LevelSet& shippedLevels() {
    static const levels::LevelSet set = levels::loadLevelDirectory(std::string(QUILLOR_SOURCE_DIR) + "/levels");
    return set;
}

const levels::LevelSource* shipped(int level) {
    for (const levels::LevelSource& l : shippedLevels().levels)
        if (l.level == level) return &l;
    return nullptr;
}

replay::Options options() {
    replay::Options o;
    o.assetsDir = QUILLOR_ASSETS_DIR;
    return o;
}

// Runs a written script in a fresh simulator: 0 when every line ran and every `expect` held.
sim::Outcome playScript(const std::string& script) {
    sim::Options o;
    o.assetsDir = QUILLOR_ASSETS_DIR;
    sim::Simulator simulator(o);
    sim::ParseResult parsed = sim::parseScript(script);
    if (!parsed.ok()) return {2, parsed.error};
    std::ostringstream out;
    return simulator.run(parsed.commands, out);
}

std::vector<int> swipedBlocks(const std::string& script) {
    std::vector<int> blocks;
    std::istringstream lines(script);
    std::string word;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int n = 0;
        if (words >> word && word == "swipe-block" && words >> n) blocks.push_back(n);
    }
    return blocks;
}

// The first level with robots whose replay had to hold a swipe back for one.
int robotLevelThatWaits() {
    for (const levels::LevelSource& l : shippedLevels().levels) {
        if (l.robots.empty()) continue;
        if (replay::replayLevel(l, 0, options()).robotWaits > 0) return l.level;
    }
    return 0;
}

TEST(LevelReplayTool, PatientRunsAreWonAndTheirScriptsPlayTheSameGame) {
    ASSERT_TRUE(shippedLevels().errors.empty()) << shippedLevels().errors.front().text();
    const int robots = robotLevelThatWaits();
    ASSERT_NE(robots, 0) << "no level with robots made the replay wait";
    struct Case {
        const char* what;
        int level, display;
        bool mirrored;
        const char* booster;  // the start of the booster note, or empty
    };
    const Case cases[] = {
        {"the guided first level", 1, 1, false, ""},
        {"the Jelly Bomb tutorial", 6, 6, false, "Jelly Bomb on block "},
        {"the Box Eater tutorial", 10, 10, false, "Box Eater from machine "},
        {"a robot in the way", robots, robots, false, ""},
        {"a mirrored board", 50, 138, true, ""},
        {"the last level mirrored", 137, 225, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const levels::LevelSource* source = shipped(c.level);
        ASSERT_NE(source, nullptr) << "no source for level " << c.level;
        const replay::LevelReplay r = replay::replayLevel(*source, c.display, options());
        EXPECT_TRUE(r.won) << replay::describe(r);
        EXPECT_EQ(r.display, c.display);
        EXPECT_EQ(r.mirrored, c.mirrored);
        EXPECT_EQ(r.movesLeft, r.budget - r.swipes);
        EXPECT_EQ(r.booster.rfind(c.booster, 0), 0u) << r.booster;
        if (c.level == robots) {
            EXPECT_GT(r.robotWaits, 0);
        }
        const sim::Outcome again = playScript(r.script);
        EXPECT_EQ(again.status, 0) << again.message << "\n" << r.script;
    }
    // The first level's hand shows blocks 3, 1 and 2 in turn; the replay follows it.
    const replay::LevelReplay first = replay::replayLevel(*shipped(1), 1, options());
    EXPECT_EQ(swipedBlocks(first.script), (std::vector<int>{3, 1, 2}));
}

// Random swipes on a level with keys and chains meet what a plan never does: swipes that change
// nothing (their move comes back) and swipes of the chained block (the game does not take them).
TEST(LevelReplayTool, RandomSwipesAgreeWithTheModelRefundsAndChainsIncluded) {
    const levels::LevelSource* chained = nullptr;
    for (const levels::LevelSource& l : shippedLevels().levels)
        if (l.chainedBlock() != 0 && !chained) chained = &l;
    ASSERT_NE(chained, nullptr) << "no shipped level has a chained block";
    replay::Options o = options();
    o.explore = 120;
    const replay::LevelReplay r = replay::replayLevel(*chained, 0, o);
    EXPECT_TRUE(r.passed()) << replay::describe(r);
    EXPECT_FALSE(r.won);
    EXPECT_GT(r.refunds, 0) << replay::describe(r);
    EXPECT_GT(r.chainedSwipes, 0) << replay::describe(r);
    EXPECT_EQ(r.movesLeft, r.budget - r.swipes + r.refunds);
    const sim::Outcome again = playScript(r.script);
    EXPECT_EQ(again.status, 0) << again.message;
}

TEST(LevelReplayTool, ASourceTheGameWasNotBuiltFromIsNamed) {
    const levels::LevelSource* two = shipped(2);
    ASSERT_NE(two, nullptr);
    struct Case {
        const char* what;
        void (*change)(levels::LevelSource&);
        const char* reason;
    };
    const Case cases[] = {
        {"a budget changed", [](levels::LevelSource& l) { l.moves += 1; }, "moves, the source"},
        {"a colour changed", [](levels::LevelSource& l) { l.blocks[0].colour = l.blocks[0].colour % 6 + 1; }, "block 1 is colour"},
        {"a block more", [](levels::LevelSource& l) { l.blocks.push_back(l.blocks.back()); }, "blocks, the source"},
        {"a level the game has no data for", [](levels::LevelSource& l) { l.level = 149; }, "finds level 149 unusable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        levels::LevelSource changed = *two;
        c.change(changed);
        const replay::LevelReplay r = replay::replayLevel(changed, 0, options());
        EXPECT_FALSE(r.won);
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
        EXPECT_EQ(r.swipes, 0);
    }
}

// A 3 x 3 board: machines 1..3 over the columns from the right, 4..6 right of the rows, 7..9
// under the columns from the right, 10..12 left of the rows.
const char* kLaneBoard =
    "level 3\n"
    "size 3 x 3\n"
    "anchor 420 668\n"
    "pitch 100\n"
    "scale 1\n"
    "moves 9\n"
    "\n"
    "board\n"
    "      R  G  B\n"
    "   B  a  b  b  R\n"
    "   G  a  .  c  G\n"
    "   R  d  d  c  B\n"
    "      B  G  R\n"
    "\n"
    "block a R vertical\n"
    "block b G horizontal\n"
    "block c B vertical\n"
    "block d Y horizontal\n";

TEST(LevelReplayTool, TheBoxEaterTakesEveryBlockInItsMachinesLane) {
    levels::ParseResult parsed = levels::parseLevelSource(kLaneBoard, "lanes.txt");
    ASSERT_TRUE(parsed.level) << (parsed.errors.empty() ? "" : parsed.errors.front().text());
    const levels::LevelSource& level = *parsed.level;
    auto number = [&](char id) {
        for (size_t i = 0; i < level.blocks.size(); ++i)
            if (level.blocks[i].id == std::string(1, id)) return static_cast<int>(i) + 1;
        return 0;
    };
    const levels::Board board(level);
    levels::State withoutB = board.initial();
    withoutB.pos[number('b') - 1] = levels::kGone;
    struct Case {
        int machine;
        const char* ids;
        bool withoutB;
    };
    const Case cases[] = {
        {1, "bc", false}, {2, "bd", false}, {3, "ad", false},  {4, "ab", false}, {5, "ac", false},
        {6, "cd", false}, {7, "bc", false}, {9, "ad", false},  {10, "ab", false}, {12, "cd", false},
        {1, "c", true},   {4, "a", true},   {0, "", false},   {13, "", false},
    };
    for (const Case& c : cases) {
        std::vector<int> want;
        for (const char* id = c.ids; *id; ++id) want.push_back(number(*id));
        std::sort(want.begin(), want.end());
        std::vector<int> got = replay::blocksInMachineLane(board, c.withoutB ? withoutB : board.initial(), c.machine);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << "machine " << c.machine << (c.withoutB ? " without block b" : "");
    }
}

// The replay reads robots from the dump's view of the scene; the side there is the robot's own
// (an earlier dump took the side for a machine number and gave side 1 for most robots).
TEST(LevelReplayTool, TheDumpShowsEveryRobotOnItsOwnSide) {
    int robots = 0;
    for (const levels::LevelSource& l : shippedLevels().levels) {
        if (l.robots.empty()) continue;
        sim::Options o;
        o.assetsDir = QUILLOR_ASSETS_DIR;
        sim::Simulator simulator(o);
        sim::ParseResult parsed = sim::parseScript("launch\nlevel " + std::to_string(l.level) + "\nframes 1");
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        std::ostringstream out;
        ASSERT_EQ(simulator.run(parsed.commands, out).status, 0);
        const nlohmann::json shown = simulator.state()["play"]["robots"];
        ASSERT_EQ(shown.size(), l.robots.size()) << "level " << l.level;
        for (size_t i = 0; i < l.robots.size(); ++i, ++robots)
            EXPECT_EQ(shown[i]["side"], l.robots[i].side) << "level " << l.level << ", robot " << i + 1;
    }
    EXPECT_GT(robots, 0) << "no shipped level has robots";
}

}  // namespace
