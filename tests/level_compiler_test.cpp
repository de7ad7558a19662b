// The level compiler: the committed level file and geometry table are exactly what levels/
// makes; every shipped level reads back through the game's reader and mirrors onto its grid;
// each broken rule is rejected with file:line: reason; the tool's exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "app/globals.h"
#include "engine/files.h"
#include "play/FPLevels1.h"
#include "play/level_data.h"
#include "tools/levels/level_source.h"
#include "tools/levels/solver.h"

namespace {

// The paths to levels/, assets/ and play/ hang off this compile-time macro, so the tests compare
// the files of the source tree the binary was built from.
const std::string kSourceDir = QUILLOR_SOURCE_DIR;

// Reads in binary mode so that comparisons see the bytes as they lie on disk. A file that cannot
// be opened gives an empty string and no error of its own, so a missing file shows up as a failed
// comparison in the calling test.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The set is loaded on the first call and then shared by the later tests of the same process,
// read-only. Load errors are kept inside it and nothing here reports them; the first test below
// does that.
const levels::LevelSet& shipped() {
    static const levels::LevelSet set = levels::loadLevelDirectory(kSourceDir + "/levels");
    return set;
}

TEST(ShippedLevels, SourcesAreSoundAndTheCommittedFilesCurrent) {
    // Each source error becomes its own failure and the loop goes on, so one run lists all the
    // broken lines and does not stop at the first.
    for (const auto& e : shipped().errors) ADD_FAILURE() << e.text();
    // Later tests loop over this list. If it were empty, those loops would pass without checking
    // anything, so emptiness has to fail here.
    ASSERT_FALSE(shipped().levels.empty());
    // The file is rebuilt in memory and compared byte for byte; nothing is written. Even a
    // difference in white space therefore counts as stale, and the remedy is to run the compiler,
    // not to edit the output by hand.
    EXPECT_EQ(eng::writePlistXml(levels::levelFileRoot(shipped().levels)),
              readFile(kSourceDir + "/assets/Duv_Level_Data.plist"))
        << "assets/Duv_Level_Data.plist is stale: run level_compiler";
    EXPECT_EQ(levels::geometryTableSource(shipped().levels), readFile(kSourceDir + "/play/FPLevels1_table.cpp"))
        << "play/FPLevels1_table.cpp is stale: run level_compiler";
}

TEST(ShippedLevels, EveryLevelReadsBackThroughTheGameReader) {
    // The same file is opened twice, parsed whole here and by entry below, so that the two reading
    // paths can be held against each other level by level.
    eng::PlistResult file = eng::readPlistFile(kSourceDir + "/assets/Duv_Level_Data.plist");
    ASSERT_TRUE(file.ok()) << file.error;
    // The game opens the file by entry; the shipped file must take that path and read the same.
    eng::PlistDict byEntry = eng::PlistDict::readFile(kSourceDir + "/assets/Duv_Level_Data.plist");
    ASSERT_TRUE(byEntry.ok()) << byEntry.error();
    // Checked by itself because the comparisons below look only at contents: a reader that gave up
    // its index and parsed the whole file could still return equal entries.
    EXPECT_TRUE(byEntry.indexed()) << "the shipped level file is parsed whole at the first level start";
    // The loop below visits only levels that have a source, so a surplus or lost entry in one of
    // the two readings is caught by this count.
    EXPECT_EQ(byEntry.keys().size(), file.root.asValueMap().size());
    for (const levels::LevelSource& lv : shipped().levels) {
        SCOPED_TRACE(lv.file);
        // The read must succeed before r.data is dereferenced a few lines down, hence the ASSERT
        // after it where most checks here are EXPECT.
        LevelReadResult r = readLevelData(file.root, lv.level);
        ASSERT_TRUE(r.ok()) << r.error;
        eng::PlistResult entry = byEntry.entry(levelKey(lv.level));
        ASSERT_TRUE(entry.ok()) << entry.error;
        EXPECT_EQ(entry.root, file.root.asValueMap().at(levelKey(lv.level)));
        EXPECT_EQ(readLevelEntry(entry.root, lv.level).data, r.data);
        const LevelData& d = *r.data;
        EXPECT_EQ(d.Total_Box, static_cast<int>(lv.blocks.size()));
        EXPECT_EQ(d.Total_Machine, lv.machineCount());
        EXPECT_EQ(d.Box_Diff, lv.pitch);
        EXPECT_EQ(d.Is_Roboat_View, !lv.robots.empty());
        // chainedBlock() gives a block number counted from 1, which leaves 0 free to mean that no
        // block is chained.
        EXPECT_EQ(d.Is_Lock_View, lv.chainedBlock() != 0);
        // The reader's lists start at index 0 while blocks are numbered from 1, so index i holds
        // block i + 1 on both sides of the comparison. This also pins the order: blocks keep the
        // order they have in the source.
        for (size_t i = 0; i < lv.blocks.size(); ++i) {
            EXPECT_EQ(d.Box_Color[i], lv.blocks[i].colour);
            EXPECT_EQ(d.Box_Is_Single[i], lv.blocks[i].length);
            EXPECT_EQ(d.Box_Up_Down[i], lv.blocks[i].axis);
        }
        // The geometry comes from the compiled-in table, not from the level file. A level missing
        // from the table gives null, and its counts must agree with the level file because the two
        // are used together.
        const LevelGeometry* g = findLevelGeometry(lv.level);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(static_cast<int>(g->boxes.size()), d.Total_Box);
        EXPECT_EQ(static_cast<int>(g->squares.size()), d.Total_Square);
        EXPECT_EQ(static_cast<int>(g->machines.size()), d.Total_Machine);
        EXPECT_EQ(d.Machine_Split_Count, lv.splitCounts());
    }
}

// The game mirrors each anchor table within that table's own x range. Blocks land on their
// mirrored squares only when their range is centred on the grid. Levels 50..137 are shown
// mirrored in play; every shipped level is built so that it could be.
TEST(ShippedLevels, EveryLevelMirrorsOntoItsOwnGrid) {
    // This test writes into the game's global point tables, so they are reset before it, to start
    // from a known state, and again at the end, so that later tests in the same process do not see
    // its boards.
    resetGlobals();
    for (const levels::LevelSource& lv : shipped().levels) {
        SCOPED_TRACE(lv.file);
        const LevelGeometry* g = findLevelGeometry(lv.level);
        ASSERT_NE(g, nullptr);
        // Each round overwrites the tables with the next level. Entries left over from a larger
        // board may remain behind the new ones, so the code below reads only as far as the sizes
        // in g.
        writeLevelGeometry(*g, lv.pitch, {640, 1136}, Square_Point, Box_Point, Machine_Point);
        // The point tables are used from index 1, so the search starts at t[1] and runs up to and
        // including n. It needs at least one entry to mean anything.
        auto range = [](const eng::Vec2* t, size_t n) {
            float lo = t[1].x, hi = t[1].x;
            for (size_t k = 1; k <= n; ++k) lo = std::min(lo, t[k].x), hi = std::max(hi, t[k].x);
            return std::pair{lo, hi};
        };
        const auto [sqLo, sqHi] = range(Square_Point, g->squares.size());
        const auto [bLo, bHi] = range(Box_Point, g->boxes.size());
        for (size_t k = 1; k <= g->boxes.size(); ++k) {
            const float x = Box_Point[k].x;
            // The two ends swap exactly and a block in between is reflected within the blocks' own
            // range. With blocks over 220..420, a block at 220 goes to 420 and one at 320 stays.
            const float mirrored = x == bLo ? bHi : x == bHi ? bLo : bLo + (bHi - x);
            // The expected place is the reflection within the squares' range. If squares span
            // 220..420 but blocks only 220..320, the block at 220 is mirrored to 320 while its
            // square is mirrored to 420, and the check fails by 100. The tolerance only absorbs
            // float rounding.
            EXPECT_NEAR(mirrored, sqLo + sqHi - x, 0.01) << "block " << k;
        }
    }
    resetGlobals();
}

// A sound 3 x 3 level to break one rule at a time.
const char* kGoodSource = R"(# test level
level 4
size 3 x 3
anchor 420 668
pitch 100
scale 1
moves 9

board
      R  G  B
   R  a  b  c  B
   R  a  .  d  B
   R  e  e  .  B
      R  G  B

block a R
block b G vertical
block c B vertical
block d B horizontal
block e R
)";

// Replaces the first match only, so a pattern must be long enough to hit the intended line. A
// pattern that is not found fails the test; otherwise a case would go on with the unchanged text
// and appear to test something. The text is taken by value, so the constants stay as they are.
std::string edit(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Runs both stages, the parser and then the model check, and joins their messages in that order.
// An empty result means the source is accepted. The file name is only handed over as a label; no
// file is opened.
std::vector<std::string> problems(const std::string& text, int level = 0) {
    std::vector<std::string> out;
    levels::ParseResult p = levels::parseLevelSource(text, "level_004.txt");
    for (const auto& e : p.errors) out.push_back(e.text());
    if (p.level) {
        // A nonzero level replaces the number after parsing, which lets one text be tried under
        // rules that depend on the level number. 0 keeps the number in the text.
        if (level) p.level->level = level;
        for (const auto& e : levels::checkLevelSource(*p.level)) out.push_back(e.text());
    }
    return out;
}

// One matching message is enough, wherever it stands in the list. An edit may break further rules
// as a side effect, so the cases ask for their own message and do not insist that it is the only
// one.
bool mentions(const std::vector<std::string>& list, const std::string& words) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return s.find(words) != std::string::npos; });
}

// The rejection cases each change a copy of this text. If it had a problem of its own, a message
// could come from the base and not from the edit.
TEST(LevelCompilerRules, TheSoundSourceIsAccepted) {
    auto list = problems(kGoodSource);
    EXPECT_TRUE(list.empty()) << (list.empty() ? "" : list.front());
}

// One rejection: the first occurrence of `from` in the sound source becomes `to`, and `message`
// must then appear. An empty `to` deletes the text.
struct BrokenCase {
    const char* name;
    const char* from;
    const char* to;
    const char* message;  // "file:line: reason" words
};

class LevelCompilerRejects : public testing::TestWithParam<BrokenCase> {};

// On failure only the first message found is printed, or "nothing" when the edited source was
// accepted.
TEST_P(LevelCompilerRejects, Case) {
    auto list = problems(edit(kGoodSource, GetParam().from, GetParam().to));
    EXPECT_TRUE(mentions(list, GetParam().message))
        << "wanted \"" << GetParam().message << "\", got: " << (list.empty() ? "nothing" : list.front());
}

// Machines are numbered from the top row on, then down the right side: top 1..3, right 4..6, so
// the right slot of row 2 is machine 5. A row of a 3-wide grid has 5 entries, two slots and three
// squares; an added f makes 6. The board text has 5 rows, 3 plus top and bottom, too few for size
// 3 x 10. The small pitch case also sets scale 0.5, so that pitch / 100 still holds and only the
// pitch is at fault. The names become test names, so they must be unique and plain letters or
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelCompilerRejects,
    testing::Values(
        BrokenCase{"BlockOutsideTheGrid", "   R  e  e  .  B", "   R  e  e  .  f  B",
                   "level_004.txt:13: row 3 has 6 entries"},
        BrokenCase{"SlotCountDoesNotMatch", "      R  G  B\n   R  a", "      R  G  B  Y\n   R  a",
                   "level_004.txt:10: the top row has 4 slots, the grid is 3 wide"},
        BrokenCase{"ColourOutsideTheSix", "block b G vertical", "block b X vertical",
                   "level_004.txt:17: colour \"X\" is not one of R B P G H Y"},
        BrokenCase{"SlotColourOutsideTheSix", "   R  a  .  d  B", "   R  a  .  d  Q",
                   "level_004.txt:12: slot \"Q\" is not a colour"},
        BrokenCase{"TwoColourMachineWithOneColour", "   R  a  .  d  B", "   R  a  .  d  BB",
                   "level_004.txt:12: machine 5 has the same colour twice"},
        BrokenCase{"BlockNotStraight", "   R  a  .  d  B", "   R  a  a  d  B",
                   "does not cover one straight run"},
        BrokenCase{"BlockNeverDeclared", "block e R\n", "", "block \"e\" is on the board but never declared"},
        BrokenCase{"DeclaredBlockMissingFromTheBoard", "block e R\n", "block e R\nblock z G vertical\n",
                   "level_004.txt:21: block \"z\" is declared but not on the board"},
        BrokenCase{"SingleWithoutAxis", "block b G vertical", "block b G",
                   "level_004.txt:17: single block \"b\" needs \"vertical\" or \"horizontal\""},
        BrokenCase{"NoCutterForTheColour", "block b G vertical", "block b Y vertical",
                   "level_004.txt:17: block 2 (\"b\"): neither machine at the ends of its column takes colour Y"},
        BrokenCase{"KeysWithoutChains", "block c B vertical", "block c B vertical key",
                   "carries a key but no block is chained"},
        BrokenCase{"ChainsWithoutEnoughKeys", "block c B vertical", "block c B vertical chains 2",
                   "level_004.txt:18: 0 key carriers for 2 chains"},
        BrokenCase{"TooManyChains", "block c B vertical", "block c B vertical chains 5",
                   "has 5 chains, 1..4 allowed"},
        BrokenCase{"TwoChainedBlocks", "block b G vertical\nblock c B vertical",
                   "block b G vertical chains 1\nblock c B vertical chains 1", "is a second chained block"},
        BrokenCase{"ChainedKeyCarrier", "block c B vertical", "block c B vertical key chains 1",
                   "is chained and cannot carry a key"},
        BrokenCase{"RobotAcrossTwoSides", "block e R\n", "block e R\nrobot bottom 3 8\n",
                   "level_004.txt:21: robot 1: machines 3 and 8 are not both on the bottom side"},
        BrokenCase{"RobotWalkingAwayFromItsEnd", "block e R\n", "block e R\nrobot bottom 7 9\n",
                   "robot 1 would step away from its end machine 9"},
        BrokenCase{"RobotStandingStill", "block e R\n", "block e R\nrobot top 2 2\n",
                   "starts and ends at the same machine"},
        BrokenCase{"RobotMachineOutsideTheRing", "block e R\n", "block e R\nrobot left 13 14\n",
                   "names a machine outside 1..12"},
        BrokenCase{"TwoRobotsOnOneSide", "block e R\n", "block e R\nrobot top 1 3\nrobot top 2 3\n",
                   "shares the top side with robot 1"},
        BrokenCase{"PitchTooSmallForRobots", "pitch 100\nscale 1", "pitch 50\nscale 0.5",
                   "level_004.txt:5: pitch 50 must be above 50"},
        BrokenCase{"ScaleDisagreesWithPitch", "scale 1", "scale 0.8", "level_004.txt:6: scale must be pitch / 100"},
        BrokenCase{"NoMoves", "moves 9", "moves 0", "level_004.txt:7: moves must be at least 1"},
        // Refused by the game's own level reader, which the compiler runs on what it writes.
        BrokenCase{"MoreMovesThanTheGameReads", "moves 9", "moves 2000000",
                   "level_004.txt: Main_Level_4: Total_Moves is 2000000, must be 1..1000000"},
        BrokenCase{"AnchorOutsideItsWindow", "anchor 420 668", "anchor 300 668", "level_004.txt:4: anchor outside"},
        BrokenCase{"BoardOffTheCanvas", "anchor 420 668\npitch 100\nscale 1", "anchor 495 668\npitch 100\nscale 1",
                   "it must stay within x 0..640"},
        BrokenCase{"GridTooLarge", "size 3 x 3", "size 3 x 10", "the board has 5 rows"},
        BrokenCase{"MissingHeader", "moves 9\n", "", "level_004.txt: missing \"moves\""},
        BrokenCase{"UnknownLine", "moves 9\n", "moves 9\nspeed 3\n", "level_004.txt:8: unknown line \"speed\""},
        BrokenCase{"HeaderTwice", "moves 9\n", "moves 9\nmoves 8\n", "level_004.txt:8: \"moves\" given twice"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelCompilerRules, MirroredLevelsNeedBlocksCentredOnTheGrid) {
    // Blocks over columns 0..2 of a 3-wide grid are centred; take the blocks off the right column
    // and the level may not be shown mirrored (50..137), though level 4 is fine.
    const std::string offCentre = edit(edit(edit(edit(kGoodSource, "   R  a  b  c  B", "   R  a  b  .  B"),
                                                 "   R  a  .  d  B", "   R  a  .  .  B"),
                                            "block d B horizontal\n", ""),
                                       "block c B vertical\n", "");
    // Without c and d the blocks span columns 0..1 of a grid over 0..2. As level 4 that is
    // allowed, which shows that the edits themselves left a sound source.
    EXPECT_TRUE(problems(offCentre).empty());
    EXPECT_TRUE(mentions(problems(offCentre, 60), "is also played mirrored"));
    // The counter-check: the full board under the same number 60 does not get the message, so it
    // is the off-centre blocks that cause it and not the number alone.
    EXPECT_FALSE(mentions(problems(kGoodSource, 60), "is also played mirrored"));
}

// The guided first level: the hand shows block 3 then block 1, so both must be cut whichever way
// they are swiped, and the budget must cover the three guided swipes.
const char* kLevelOneSource = R"(# level one
level 1
size 2 x 2
anchor 370 618
pitch 100
scale 1
moves 5

board
      G  R
   B  b  a  B
   B  .  c  B
      G  R

block a R vertical
block b G vertical
block c B horizontal
)";

TEST(LevelCompilerRules, LevelOneCannotDeadEndTheGuidedSteps) {
    // Calling front() on an empty list would be undefined, but gtest evaluates the streamed
    // message only when the check fails, and then the list has an entry.
    EXPECT_TRUE(problems(kLevelOneSource).empty()) << problems(kLevelOneSource).front();
    // A case holds a list of edits because a fourth block needs two at once, one on the board and
    // one among the declarations; with only one of them a different rule would be broken.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> edits;
        const char* message;
    };
    // Block 3 is c, with a B slot at both ends of its row; turning the right one into G leaves
    // only the left end to cut it. Block 1 is a, in the right column between two R slots; turning
    // the top one into B leaves only the bottom. Two moves are one short of the three guided
    // swipes.
    const Case cases[] = {
        {"budget", {{"moves 5", "moves 2"}}, "level 1 needs at least 3 moves"},
        {"block 3 blocked one way", {{"   B  .  c  B", "   B  .  c  G"}}, "block 3 must be cut whichever way"},
        {"block 1 blocked one way", {{"      G  R\n   B", "      G  B\n   B"}}, "block 1 must be cut whichever way"},
        {"a fourth block", {{"   B  .  c  B", "   B  d  c  B"}, {"block c B horizontal\n", "block c B horizontal\nblock d B vertical\n"}},
         "level 1 must have 3 blocks"},
    };
    for (const Case& c : cases) {
        std::string text = kLevelOneSource;
        // Each edit works on the result of the one before, starting from a fresh copy of the level
        // for each case.
        for (auto [from, to] : c.edits) text = edit(text, from, to);
        auto list = problems(text);
        EXPECT_TRUE(mentions(list, c.message)) << c.name << ": " << (list.empty() ? "nothing" : list.front());
    }
}

// In a source text, block places and lengths come from the board drawing, so faults such as two
// blocks on one square cannot be written down. The parsed model is therefore changed directly and
// only the model check is run.
TEST(LevelCompilerRules, ModelRulesTheTextCannotExpress) {
    levels::ParseResult p = levels::parseLevelSource(kGoodSource, "level_004.txt");
    ASSERT_TRUE(p.level);
    struct Case {
        const char* name;
        std::function<void(levels::LevelSource&)> change;
        const char* message;
    };
    // Rows, columns and block indices count from 0 here. Moving b to row 1, column 2 puts it on d.
    // Moving e, two squares long, to column 2 makes it reach column 3 of a grid that ends at 2. A
    // 3 x 3 ring has 4 x 3 = 12 slots, so one machine less gives 11.
    const Case cases[] = {
        {"overlap", [](levels::LevelSource& l) { l.blocks[1].row = 1, l.blocks[1].column = 2; }, "overlaps block"},
        {"length", [](levels::LevelSource& l) { l.blocks[1].length = 4; }, "is not 1..3 squares long"},
        {"outside", [](levels::LevelSource& l) { l.blocks[4].column = 2; }, "lies outside the grid"},
        {"ring", [](levels::LevelSource& l) { l.machines.pop_back(); }, "11 machines, the ring has 12 slots"},
        {"travel", [](levels::LevelSource& l) { l.rows = 16; }, "can travel more than 14 squares"},
        {"geometry", [](levels::LevelSource& l) { l.level = 140; }, "has no board geometry"},
    };
    for (const Case& c : cases) {
        // A copy for each case, so that one change does not leak into the next.
        levels::LevelSource l = *p.level;
        c.change(l);
        std::vector<std::string> list;
        for (const auto& e : levels::checkLevelSource(l)) list.push_back(e.text());
        EXPECT_TRUE(mentions(list, c.message)) << c.name << ": " << (list.empty() ? "nothing" : list.front());
    }
}

// The comparison goes through the dictionary written for the game and not through the source text,
// so comments and spacing may differ as long as the game's data does not.
TEST(LevelCompilerRules, WrittenSourceParsesBackToTheSameLevel) {
    for (const levels::LevelSource& lv : shipped().levels) {
        levels::ParseResult again = levels::parseLevelSource(levels::formatLevelSource(lv), lv.file);
        ASSERT_TRUE(again.level) << lv.file << ": " << again.errors.front().text();
        EXPECT_EQ(eng::writePlistXml(levels::levelDictionary(*again.level)), eng::writePlistXml(levels::levelDictionary(lv))) << lv.file;
    }
}

// The tools themselves, run as programs; standard output goes to `out` when given.
int runNamedTool(const std::string& tool, const std::string& args, std::string* err, std::string* out = nullptr) {
    // Finds the tool next to the running test: from <build>/tests/<test> it goes up two levels and
    // into tools/. This relies on /proc, so on Linux, and on that layout of the build tree.
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / tool;
    // Named by process: CTest runs the cases that call the same tool side by side.
    const std::string stem = testing::TempDir() + "/" + tool + "_" + std::to_string(::getpid());
    const std::string errFile = stem + ".err", outFile = stem + ".out";
    // The command goes through the shell, which splits `args` into words, so callers pass several
    // arguments in one string. Both streams go to files that the next call for the same tool
    // overwrites.
    const int status = std::system((exe + " " + args + " >" + outFile + " 2>" + errFile).c_str());
    *err = readFile(errFile);
    if (out) *out = readFile(outFile);
    // Anything but a normal exit becomes -1, which differs from the codes 0, 1 and 2 the tests
    // expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
int runTool(const std::string& args, std::string* err) { return runNamedTool("level_compiler", args, err); }

TEST(LevelCompilerTool, HelpCheckAndRejection) {
    std::string err;
    // The exit codes pinned in this test: 0 for success, 1 for a broken level or stale output, 2
    // for an unknown option.
    EXPECT_EQ(runTool("--help", &err), 0);
    EXPECT_EQ(runTool("--check", &err), 0) << err;
    EXPECT_EQ(runTool("--bogus", &err), 2);

    const std::string dir = testing::TempDir() + "/broken_levels";
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool starts. A named stream would still hold its text in the buffer.
    std::ofstream(dir + "/level_004.txt") << edit(kGoodSource, "moves 9", "moves 0");
    const std::string out = testing::TempDir() + "/out";
    // Removes what an earlier run may have left; otherwise the check that nothing was written
    // would find the old file.
    std::filesystem::remove(out + ".plist");
    EXPECT_EQ(runTool("--levels " + dir + " --plist " + out + ".plist --table " + out + ".cpp", &err), 1);
    EXPECT_NE(err.find("level_004.txt:7: moves must be at least 1"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(out + ".plist")) << "nothing is written for a broken level";

    std::ofstream(dir + "/level_004.txt", std::ios::trunc) << kGoodSource;
    EXPECT_EQ(runTool("--levels " + dir + " --plist " + out + ".plist --table " + out + ".cpp", &err), 0) << err;
    // Checking straight after writing must succeed, so writing and checking have to produce the
    // same bytes from the same source.
    EXPECT_EQ(runTool("--levels " + dir + " --plist " + out + ".plist --table " + out + ".cpp --check", &err), 0);
    // One space at the end is enough to make the file stale: --check compares the text, not the
    // values parsed from it.
    std::ofstream(out + ".plist", std::ios::app) << " ";
    EXPECT_EQ(runTool("--levels " + dir + " --plist " + out + ".plist --table " + out + ".cpp --check", &err), 1);
    EXPECT_NE(err.find("not what levels/ makes"), std::string::npos);
}

TEST(LevelSolverTool, ReportsEachLevelAndFailsAnUnwinnableBudget) {
    std::string err, out;
    EXPECT_EQ(runNamedTool("level_solver", "--help", &err), 0);
    EXPECT_EQ(runNamedTool("level_solver", "--bogus", &err), 2);
    const std::string dir = testing::TempDir() + "/solver_levels";
    // A source left by an earlier run would be solved as well and spoil the count of "1 levels"
    // expected below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/level_004.txt") << kGoodSource;
    ASSERT_EQ(runNamedTool("level_solver", "--levels " + dir + " --plan", &err, &out), 0) << err;
    EXPECT_NE(out.find("plan:"), std::string::npos) << out;
    EXPECT_NE(err.find("1 levels"), std::string::npos) << err;
    // The same board with one move too few.
    levels::ParseResult p = levels::parseLevelSource(kGoodSource, "level_004.txt");
    ASSERT_TRUE(p.level);
    levels::Board board(*p.level);
    // The fewest moves are computed with the library and not written down as a number, so the test
    // still fits if the board above is changed.
    const int fewest = levels::solve(board, board.initial()).moves();
    // One below the fewest is the largest budget that cannot be won, so this tests the limit
    // itself. An unwinnable level must give exit code 1 as well as the words in the report.
    std::ofstream(dir + "/level_004.txt", std::ios::trunc)
        << edit(kGoodSource, "moves 9", "moves " + std::to_string(fewest - 1));
    EXPECT_EQ(runNamedTool("level_solver", "--levels " + dir, &err, &out), 1);
    EXPECT_NE(out.find("NOT WINNABLE WITHIN BUDGET"), std::string::npos) << out;
}

TEST(LevelGeneratorTool, WritesMissingLevelsAndLeavesSourcesAlone) {
    std::string err, out;
    EXPECT_EQ(runNamedTool("level_generator", "--help", &err), 0);
    EXPECT_EQ(runNamedTool("level_generator", "--list", &err, &out), 0);
    EXPECT_NE(out.find("137"), std::string::npos);
    // Overwriting has to be asked for level by level; --force alone is treated as a wrong command
    // line, hence 2 and not 1.
    EXPECT_EQ(runNamedTool("level_generator", "--force", &err), 2) << "--force needs level numbers";
    const std::string dir = testing::TempDir() + "/generated_levels";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_EQ(runNamedTool("level_generator", "--levels " + dir + " 3", &err), 0) << err;
    const std::string made = readFile(dir + "/level_003.txt");
    levels::ParseResult p = levels::parseLevelSource(made, "level_003.txt");
    ASSERT_TRUE(p.level) << made;
    // Parsing is not enough: the generated board must also pass the rules the compiler applies to
    // sources written by hand.
    EXPECT_TRUE(levels::checkLevelSource(*p.level).empty());
    // The added comment line stands for a hand edit. The second run must leave it in place and
    // still exit with 0, as an existing file is not an error.
    std::ofstream(dir + "/level_003.txt", std::ios::app) << "# edited by hand\n";
    ASSERT_EQ(runNamedTool("level_generator", "--levels " + dir + " 3", &err), 0);
    EXPECT_NE(readFile(dir + "/level_003.txt").find("# edited by hand"), std::string::npos);
    // `made` was read before the hand edit, so it is exactly what the generator wrote.
    EXPECT_EQ(made.find("Made by"), std::string::npos) << "the plan's own seed needs no note";

    // A board of another seed says under its title how to make it again, and it parses.
    ASSERT_EQ(runNamedTool("level_generator", "--levels " + dir + " --force --seed 7 3", &err), 0) << err;
    const std::string seeded = readFile(dir + "/level_003.txt");
    // Start of the second line. Without a newline find() gives npos, and npos + 1 wraps to 0, so
    // the comparison below would see the first line and fail with a readable message.
    const size_t second = seeded.find('\n') + 1;
    EXPECT_EQ(seeded.substr(second, seeded.find('\n', second) - second), "# Made by: level_generator --seed 7 3") << seeded;
    EXPECT_TRUE(levels::parseLevelSource(seeded, "level_003.txt").level) << seeded;
}

// Two shipped sources of one wave put in each other's place go back where the look-ahead
// player's wins put them, whole and renumbered; an ordered wave stays, and a level in no
// ordered group is refused.
TEST(LevelGeneratorTool, ReorderMovesWholeSourcesBackInOrder) {
    std::string err, out;
    // This local string hides the shipped() function inside the test. The originals are only read;
    // the reordering works on copies in the temporary directory.
    const std::string shipped = std::string(QUILLOR_SOURCE_DIR) + "/levels/";
    const std::string sixty = readFile(shipped + "level_060.txt"), sixtyOne = readFile(shipped + "level_061.txt");
    const std::string dir = testing::TempDir() + "/reordered_levels";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // 60 is won more often than 61: in 61's place it is out of order.
    std::ofstream(dir + "/level_060.txt") << edit(edit(sixtyOne, "level 61\n", "level 60\n"), "Mixed board 61:", "Mixed board 60:");
    // The number and the title are changed along with the file name, so each swapped file is a
    // consistent source for its new place and only the order is wrong. If a title is reworded,
    // edit() fails the test here.
    std::ofstream(dir + "/level_061.txt") << edit(edit(sixty, "level 60\n", "level 61\n"), "Mixed board 60:", "Mixed board 61:");
    // Naming level 61 alone is enough to move both files, as the comparisons below show.
    ASSERT_EQ(runNamedTool("level_generator", "--reorder --levels " + dir + " 61", &err), 0) << err;
    EXPECT_NE(err.find("level 60 -> 61"), std::string::npos) << err;
    // Equality with the shipped bytes shows that the number and title were rewritten for the new
    // place and the rest of the source came through untouched.
    EXPECT_EQ(readFile(dir + "/level_060.txt"), sixty);
    EXPECT_EQ(readFile(dir + "/level_061.txt"), sixtyOne);
    // A second run, now without level numbers, must find nothing to do: sorting a sorted wave
    // changes nothing.
    ASSERT_EQ(runNamedTool("level_generator", "--reorder --levels " + dir, &err), 0) << err;
    EXPECT_NE(err.find("0 sources moved"), std::string::npos) << err;
    EXPECT_EQ(readFile(dir + "/level_060.txt"), sixty);
    // Level 50 is a well-formed argument, so the refusal is 1 and not the 2 of a wrong command
    // line.
    EXPECT_EQ(runNamedTool("level_generator", "--reorder --levels " + dir + " 50", &err), 1);
    EXPECT_NE(err.find("level 50 is in no chapter or wave"), std::string::npos) << err;
}

}  // namespace
