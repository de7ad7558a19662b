// Board geometry: the generated per-level table against the game's placement rules and the
// levels whose points are fixed, and the writing of the anchor tables with screen scaling.
#include <gtest/gtest.h>

#include <cmath>

#include "app/globals.h"
#include "play/FPLevels1.h"

namespace {

struct Off {
    double a, b;
};

void expectOffsets(std::span<const LevelOffset> got, std::vector<Off> want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].a, want[k].a) << what << " " << k + 1;
        EXPECT_EQ(got[k].b, want[k].b) << what << " " << k + 1;
    }
}

TEST(LevelGeometryTable, FirstLevelsAreExactlyAsDesigned) {
    const LevelGeometry* one = findLevelGeometry(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->anchorX, 370);
    EXPECT_EQ(one->anchorY, 618);
    expectOffsets(one->squares, {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}}, "level 1 square");
    expectOffsets(one->boxes, {{0, 0}, {-1, 0}, {0, -1}}, "level 1 block");
    expectOffsets(one->machines, {{0, 1}, {-1, 1}, {1, 0}, {1, -1}, {0, -2}, {-1, -2}, {-2, 0}, {-2, -1}},
                  "level 1 slot");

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

// Every level: squares run right to left along rows, top to bottom; slots ring the grid side by
// side; blocks sit on whole or half pitches inside it; anchors inside the design window.
TEST(LevelGeometryTable, EveryLevelFollowsTheRingRule) {
    ASSERT_FALSE(levelGeometryTable().empty());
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
        ASSERT_EQ(static_cast<int>(g.squares.size()), C * R);
        for (int k = 0; k < C * R; ++k) {
            EXPECT_EQ(g.squares[k].a, -(k % C));
            EXPECT_EQ(g.squares[k].b, -(k / C));
        }
        ASSERT_EQ(static_cast<int>(g.machines.size()), 2 * C + 2 * R);
        for (int k = 0; k < 2 * C + 2 * R; ++k) {
            Off want = k < C               ? Off{-double(k), 1}
                       : k < C + R         ? Off{1, -double(k - C)}
                       : k < 2 * C + R     ? Off{-double(k - C - R), -double(R)}
                                           : Off{-double(C), -double(k - 2 * C - R)};
            EXPECT_EQ(g.machines[k].a, want.a) << "slot " << k + 1;
            EXPECT_EQ(g.machines[k].b, want.b) << "slot " << k + 1;
        }
        for (const LevelOffset& o : g.boxes) {
            EXPECT_EQ(std::fmod(o.a * 2, 1.0), 0.0);
            EXPECT_EQ(std::fmod(o.b * 2, 1.0), 0.0);
            EXPECT_FALSE(std::fmod(o.a, 1.0) != 0 && std::fmod(o.b, 1.0) != 0) << "half on both axes";
            EXPECT_LE(o.a, 0);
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
    for (Case c : {Case{0, false}, Case{1, true}, Case{137, true}, Case{138, false}, Case{140, false},
                   Case{149, false}, Case{150, true}, Case{151, false}, Case{-3, false}})
        EXPECT_EQ(levelHasGeometry(c.level), c.has) << c.level;
    EXPECT_EQ(findLevelGeometry(140), nullptr);
}

class WriteLevelGeometry : public testing::Test {
protected:
    void SetUp() override { resetGlobals(); }
    void TearDown() override { resetGlobals(); }
    static void write(const LevelGeometry& g, int diff, eng::Size screen) {
        writeLevelGeometry(g, diff, screen, Square_Point, Box_Point, Machine_Point);
    }
};

TEST_F(WriteLevelGeometry, PortraitPitch100PlacesLevelOne) {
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
    ASSERT_NE(static_cast<float>(Y - 0.5 * 77), floatY);
    EXPECT_EQ(Box_Point[1].x, static_cast<float>(X - 2.5 * 77));
    EXPECT_EQ(Box_Point[1].y, static_cast<float>(Y - 0.5 * 77));
}

}  // namespace
