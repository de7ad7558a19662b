// Board geometry: the generated per-level table against the game's placement rules and the
// levels whose points are fixed, and the writing of the anchor tables with screen scaling.
#include <gtest/gtest.h>

#include <cmath>

#include "app/globals.h"
#include "play/FPLevels1.h"

namespace {

// Checks the fixed board positions of each level and the code that turns them into screen points.
// The table stores an anchor per level and offsets counted in pitches, with a growing to the right
// and b upwards, so squares run into negative numbers. The first tests read that table directly,
// and the later ones pass a row through writeLevelGeometry into global point arrays that count
// from 1. The last fixture goes the whole way, from a level file on disk through the layer to the
// same globals. Since those globals outlive a test, both fixtures reset them before and after each
// case.
struct Off {
    double a, b;
};

// Compares exactly, which is fair because whole and half offsets have exact binary values. The
// size check comes first so the loop can't index past the shorter list; it leaves only this
// helper, not the calling test. Messages count from 1, like the point arrays.
void expectOffsets(std::span<const LevelOffset> got, std::vector<Off> want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].a, want[k].a) << what << " " << k + 1;
        EXPECT_EQ(got[k].b, want[k].b) << what << " " << k + 1;
    }
}

// Written out by hand rather than computed, so a mistake in the ring formula further down can't
// hide here. Level 1 is a 2 x 2 grid with eight slots around it: two above, two right, two below,
// two left.
TEST(LevelGeometryTable, FirstLevelsAreExactlyAsDesigned) {
    const LevelGeometry* one = findLevelGeometry(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->anchorX, 370);
    EXPECT_EQ(one->anchorY, 618);
    expectOffsets(one->squares, {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}, "level 1 square");
    expectOffsets(one->boxes, {{0, 0}, {-1, 0}, {0, -1}}, "level 1 block");
    expectOffsets(one->machines, {{0, 1}, {-1, 1}, {1, 0}, {1, -1}, {0, -2}, {-1, -2}, {-2, 0}, {-2, -1}},
                  "level 1 slot");

    // Two columns and three rows give 2 * 2 + 2 * 3 = 10 slots. The block list has no {0, 0}, so
    // it must not be taken for a copy of the square list.
    const LevelGeometry* two = findLevelGeometry(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->anchorX, 370);
    EXPECT_EQ(two->anchorY, 668);
    expectOffsets(two->squares, {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}, {0, -2}, {-1, -2}}, "level 2 square");
    expectOffsets(two->boxes, {{-1, 0}, {0, -1}, {-1, -1}, {0, -2}, {-1, -2}}, "level 2 block");
    expectOffsets(two->machines,
                  {{0, 1}, {-1, 1}, {1, 0}, {1, -1}, {1, -2}, {0, -3}, {-1, -3}, {-2, 0}, {-2, -1}, {-2, -2}},
                  "level 2 slot");
}

// Level 9 brings in half pitches: {-2.5, 0} lies midway between the squares at -2 and -3 of the
// top row.
TEST(LevelGeometryTable, LevelNineAndTheFixedRows) {
    const LevelGeometry* nine = findLevelGeometry(9);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->anchorX, 445);
    EXPECT_EQ(nine->anchorY, 868);
    EXPECT_EQ(nine->columns, 4);
    EXPECT_EQ(nine->rows, 7);
    EXPECT_EQ(nine->machines.size(), 22u);
    expectOffsets(nine->boxes,
                  {{0, 0}, {-1, -0.5}, {-2.5, 0}, {0, -1}, {-2, -1.5}, {-3, -1}, {0, -2.5}, {-1, -2}, {-3, -2.5},
                   {-1.5, -3}, {0, -4}, {-1.5, -4}, {-3, -4.5}, {-0.5, -5}, {-2, -5.5}, {-0.5, -6}, {-3, -6}},
                  "level 9 block");
    // The expected slots always equal 2 * (columns + rows), as in level 17 with 2 * (6 + 9) = 30.
    // A new row has to keep to that, or it will contradict the ring rule test.
    struct Row {
        int level;
        double x, y;
        int columns, rows;
        size_t blocks, slots;
    };
    for (Row r : {Row{4, 420, 668, 3, 3, 6, 12}, Row{5, 470, 718, 4, 4, 10, 16}, Row{13, 490, 818, 6, 7, 21, 26},
                  Row{17, 490, 878, 6, 9, 24, 30}, Row{50, 465, 853, 5, 7, 22, 24}, Row{150, 475, 740, 5, 6, 15, 22}}) {
        const LevelGeometry* g = findLevelGeometry(r.level);
        ASSERT_NE(g, nullptr) << "level " << r.level;
        EXPECT_EQ(g->anchorX, r.x) << "level " << r.level;
        EXPECT_EQ(g->anchorY, r.y) << "level " << r.level;
        EXPECT_EQ(g->columns, r.columns) << "level " << r.level;
        EXPECT_EQ(g->rows, r.rows) << "level " << r.level;
        EXPECT_EQ(g->boxes.size(), r.blocks) << "level " << r.level;
        EXPECT_EQ(g->machines.size(), r.slots) << "level " << r.level;
    }
}

// Every level: squares run right to left along rows, top to bottom; slots ring the grid side by
// side; blocks sit on whole or half pitches inside it; anchors inside the design window.
TEST(LevelGeometryTable, EveryLevelFollowsTheRingRule) {
    // With an empty table the loop below would check nothing and still pass.
    ASSERT_FALSE(levelGeometryTable().empty());
    // Starting from 0 and demanding a strict increase rules out zero, negative, repeated and
    // unsorted level numbers in one check.
    int previous = 0;
    for (const LevelGeometry& g : levelGeometryTable()) {
        SCOPED_TRACE("level " + std::to_string(g.level));
        EXPECT_GT(g.level, previous);
        previous = g.level;
        EXPECT_TRUE(levelHasGeometry(g.level));
        EXPECT_GE(g.anchorX, 370);
        EXPECT_LE(g.anchorX, 495);
        EXPECT_GE(g.anchorY, 618);
        EXPECT_LE(g.anchorY, 893);
        const int C = g.columns, R = g.rows;
        // Fatal on purpose: the loop below indexes up to C * R - 1 and would read outside a
        // shorter list.
        ASSERT_EQ(static_cast<int>(g.squares.size()), C * R);
        // The remainder gives the column and the quotient the row. With C = 4, k = 6 is the third
        // square of the second row, {-2, -1}.
        for (int k = 0; k < C * R; ++k) {
            EXPECT_EQ(g.squares[k].a, -(k % C));
            EXPECT_EQ(g.squares[k].b, -(k / C));
        }
        ASSERT_EQ(static_cast<int>(g.machines.size()), 2 * C + 2 * R);
        for (int k = 0; k < 2 * C + 2 * R; ++k) {
            // Walks the sides in the order top, right, bottom, left, taking off the slots already
            // passed. With C = 2 and R = 2, k = 4 is the first slot below the grid, {0, -2}, and k
            // = 6 the first on the left, {-2, 0}.
            Off want = k < C               ? Off{-double(k), 1}
                       : k < C + R         ? Off{1, -double(k - C)}
                       : k < 2 * C + R     ? Off{-double(k - C - R), -double(R)}
                                           : Off{-double(C), -double(k - 2 * C - R)};
            EXPECT_EQ(g.machines[k].a, want.a) << "slot " << k + 1;
            EXPECT_EQ(g.machines[k].b, want.b) << "slot " << k + 1;
        }
        for (const LevelOffset& o : g.boxes) {
            // Doubling turns a half into a whole number, so -2.5 passes as -5 while -2.25 would
            // leave a remainder.
            EXPECT_EQ(std::fmod(o.a * 2, 1.0), 0.0);
            EXPECT_EQ(std::fmod(o.b * 2, 1.0), 0.0);
            // A block may lie between two columns or between two rows, but not both: {-0.5, -0.5}
            // would sit on the corner where four squares meet.
            EXPECT_FALSE(std::fmod(o.a, 1.0) != 0 && std::fmod(o.b, 1.0) != 0) << "half on both axes";
            EXPECT_LE(o.a, 0);
            // The last column is at -(C - 1); -C already belongs to the left-hand slots, as -R
            // does to the bottom ones.
            EXPECT_GE(o.a, -(C - 1));
            EXPECT_LE(o.b, 0);
            EXPECT_GE(o.b, -(R - 1));
        }
    }
}

TEST(LevelGeometryTable, OnlyLevelsOneTo137And150HaveGeometry) {
    struct Case {
        int level;
        bool has;
    };
    // Probes both edges of the gap, 137 to 138 and 149 to 150, plus numbers below the first level
    // and past the last.
    for (Case c : {Case{0, false}, Case{1, true}, Case{137, true}, Case{138, false}, Case{140, false},
                   Case{149, false}, Case{150, true}, Case{151, false}, Case{-3, false}})
        EXPECT_EQ(levelHasGeometry(c.level), c.has) << c.level;
    EXPECT_EQ(findLevelGeometry(140), nullptr);
}

class WriteLevelGeometry : public testing::Test {
protected:
    void SetUp() override { resetGlobals(); }
    void TearDown() override { resetGlobals(); }
    // Hands the global arrays over as the output, so each case can inspect the globals straight
    // after the call.
    static void write(const LevelGeometry& g, int diff, eng::Size screen) {
        writeLevelGeometry(g, diff, screen, Square_Point, Box_Point, Machine_Point);
    }
};

TEST_F(WriteLevelGeometry, PortraitPitch100PlacesLevelOne) {
    // Each point is the anchor plus the offset times the pitch, stored one index higher than in
    // the table. Slot 5 is {0, -2}, which gives 618 - 2 * 100 = 418.
    write(*findLevelGeometry(1), 100, {640, 1136});
    EXPECT_EQ(Square_Point[4], eng::Vec2(270, 518));
    EXPECT_EQ(Machine_Point[5], eng::Vec2(370, 418));
    EXPECT_EQ(Box_Point[3], eng::Vec2(370, 518));
    EXPECT_EQ(Square_Point[0], eng::Vec2(0, 0)) << "entry 0 is never written";
}

TEST_F(WriteLevelGeometry, ScreenScalesTheAnchorNotThePitch) {
    struct Case {
        eng::Size screen;
        eng::Vec2 square1;  // the anchor itself
        eng::Vec2 square4;  // one pitch left and down
    };
    // Width and height scale separately against 640 x 1136. At 320 wide the anchor's x halves to
    // 185, yet the square one pitch to the left is still a full 100 away, at 85.
    for (Case c : {Case{{640, 1136}, {370, 618}, {270, 518}},
                   Case{{1136, 640}, {370, 618}, {270, 518}},     // landscape: design values
                   Case{{1280, 2272}, {740, 1236}, {640, 1136}},  // twice the canvas
                   Case{{320, 1136}, {185, 618}, {85, 518}}}) {
        write(*findLevelGeometry(1), 100, c.screen);
        EXPECT_EQ(Square_Point[1], c.square1) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(Square_Point[4], c.square4) << c.screen.width << "x" << c.screen.height;
    }
}

TEST_F(WriteLevelGeometry, EntriesBeyondTheLevelKeepEarlierValues) {
    // Level 1 has four squares, three blocks and eight slots, so these are the first entries past
    // its end in each array.
    Square_Point[5] = {1, 2};
    Box_Point[4] = {3, 4};
    Machine_Point[9] = {5, 6};
    write(*findLevelGeometry(1), 100, {640, 1136});
    EXPECT_EQ(Square_Point[5], eng::Vec2(1, 2));
    EXPECT_EQ(Box_Point[4], eng::Vec2(3, 4));
    EXPECT_EQ(Machine_Point[9], eng::Vec2(5, 6));
}

TEST_F(WriteLevelGeometry, EvaluatesInDoublesThenStoresFloats) {
    // On a 1080 x 2340 screen the y of this point rounds differently in float arithmetic.
    static const LevelOffset half[] = {{-2.5, -0.5}};
    LevelGeometry g{7, 445, 868, 4, 7, {}, half, {}};
    write(g, 77, {1080, 2340});
    const double X = 1080.0 / 640.0 * 445, Y = 2340.0 / 1136.0 * 868;
    const float floatY = 2340.0f / 1136.0f * 868.0f - 0.5f * 77.0f;
    // Guards the test itself: if both ways of computing gave the same float, the checks below
    // could not tell double arithmetic from float.
    ASSERT_NE(static_cast<float>(Y - 0.5 * 77), floatY);
    EXPECT_EQ(Box_Point[1].x, static_cast<float>(X - 2.5 * 77));
    EXPECT_EQ(Box_Point[1].y, static_cast<float>(Y - 0.5 * 77));
}

}  // namespace

// The geometry layer in a running engine, reading "Box_Diff" from a level file on the search path.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/headless/headless_backend.h"

namespace {

class GeometryLayer : public testing::Test {
protected:
    // The engine's unique_ptr owns this object, so it must not be deleted here. It has to stay
    // declared above the engine, because members are initialised in declaration order and the
    // engine takes this pointer.
    eng::HeadlessBackend* backend = new eng::HeadlessBackend();
    eng::Engine engine{std::unique_ptr<eng::Backend>(backend), nullptr};
    // One folder per process: CTest runs this fixture's cases side by side.
    std::string dir = testing::TempDir() + "/geometry_layer_" + std::to_string(::getpid());

    void SetUp() override {
        resetGlobals();
        // Has to follow resetGlobals. At the design size the anchor is not scaled, so the expected
        // points match the plain 640 x 1136 cases.
        screenSize = {640, 1136};
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine.files().addSearchPath(dir, true);
    }
    void TearDown() override {
        resetGlobals();
        std::filesystem::remove_all(dir);
    }

    void writeLevelFile(std::vector<std::pair<int, int>> levelsAndPitch) {
        eng::ValueMap root;
        for (auto [level, pitch] : levelsAndPitch) {
            eng::ValueMap d;
            d["Box_Diff"] = pitch;
            root["Main_Level_" + std::to_string(level)] = d;
        }
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a layer reads it.
        std::ofstream(dir + "/Duv_Level_Data.plist") << eng::writePlistXml(root);
    }
    void runLayer(int level) {
        // Set before create(), which takes no level argument; the layer finds its level through
        // this global.
        Which_Level = level;
        FPLevels1* layer = FPLevels1::create();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getChildren().size(), 0u) << "it shows nothing";
    }
};

TEST_F(GeometryLayer, FillsTheTablesOfTheCurrentLevel) {
    writeLevelFile({{1, 100}});
    runLayer(1);
    EXPECT_EQ(Box_Diff, 100);
    EXPECT_EQ(Square_Point[4], eng::Vec2(270, 518));
    EXPECT_EQ(Machine_Point[5], eng::Vec2(370, 418));
}

TEST_F(GeometryLayer, LevelsWithoutGeometryOrDataLeaveTheTablesAlone) {
    writeLevelFile({{1, 100}, {140, 90}});
    runLayer(1);
    // Taken after level 1 has filled the arrays, so unchanged means real points kept and not just
    // zeros left from the reset.
    const eng::Vec2 square4 = Square_Point[4], slot5 = Machine_Point[5], block3 = Box_Point[3];
    runLayer(140);  // data, but no geometry
    EXPECT_EQ(Box_Diff, 90);
    EXPECT_EQ(Square_Point[4], square4);
    EXPECT_EQ(Machine_Point[5], slot5);
    EXPECT_EQ(Box_Point[3], block3);
    runLayer(2);  // geometry, but no level entry in this file: unusable, nothing written
    EXPECT_EQ(Box_Diff, 90);
    EXPECT_EQ(Square_Point[4], square4);
    std::filesystem::remove(dir + "/Duv_Level_Data.plist");
    runLayer(1);  // no file at all
    // Level 1's pitch was 100 in the removed file, so 90 shows that no earlier copy of its data
    // was used.
    EXPECT_EQ(Box_Diff, 90);
    EXPECT_EQ(Square_Point[4], square4);
}

}  // namespace
