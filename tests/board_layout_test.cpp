// The board's pure layout rules: which levels are mirrored, the mirror of an x table, machine
// sides and names, overlay / robot / chain / padlock placement.
#include <gtest/gtest.h>

#include <set>

#include "play/board_layout.h"

// Checks the layout functions that turn plain numbers into places, flags and picture names, with
// rows of inputs and expected results and no play scene. The rules meet in the mirror:
// boardIsMirrored picks the levels, xRangeOf and mirrorX reflect the points of a table, and the
// same flag moves and flips the overlays and robots of sides 2 and 4. Colours, sides and block
// axes are codes that count from 1.
TEST(BoardLayout, MirroredLevelsAreTheTwoHalfOpenBands) {
    struct Case {
        int displayLevel;
        bool mirrored;
    };
    // Each band includes its first level and excludes its end: [138, 226) and [315, 403). Both
    // neighbours of each edge are tested, so a bound that is off by one fails here.
    for (Case c : {Case{1, false}, Case{137, false}, Case{138, true}, Case{225, true}, Case{226, false},
                   Case{314, false}, Case{315, true}, Case{402, true}, Case{403, false}, Case{600, false}})
        EXPECT_EQ(boardIsMirrored(c.displayLevel), c.mirrored) << "Display_Level " << c.displayLevel;
}

TEST(BoardLayout, MirrorSwapsTheEndsAndReflectsTheRest) {
    // Entry 0 is a filler and the count of 4 covers entries 1 to 4, which is why the array holds
    // five. The repeated 370 must not disturb the range.
    eng::Vec2 table[5] = {{-1, -1}, {370, 0}, {270, 0}, {300, 5}, {370, 9}};
    XRange r = xRangeOf(table, 4);
    EXPECT_EQ(r.min, 270);
    EXPECT_EQ(r.max, 370);
    EXPECT_EQ(mirrorX(270, r), 370);
    EXPECT_EQ(mirrorX(370, r), 270);
    // The reflection is min + max - x: 270 + 370 - 300 = 340. It keeps the points inside the range
    // they came from.
    EXPECT_EQ(mirrorX(300, r), 340);
    // Entry 0 is never part of a table.
    eng::Vec2 zeroFirst[3] = {{-500, 0}, {10, 0}, {20, 0}};
    EXPECT_EQ(xRangeOf(zeroFirst, 2).min, 10);
}

TEST(BoardLayout, MachineNamesAreTwoDifferentKnownColours) {
    EXPECT_EQ(machineName(4, 6), "GY");
    EXPECT_EQ(machineName(1, 2), "RB");
    EXPECT_EQ(machineName(2, 1), "BR");
    // A pair of equal colours, or any code outside 1 to 6 in either place, gives NONE.
    for (auto [a, b] : {std::pair{3, 3}, std::pair{0, 2}, std::pair{2, 0}, std::pair{7, 1}, std::pair{-1, 6}})
        EXPECT_EQ(machineName(a, b), "NONE") << a << "," << b;
    std::set<std::string> names;
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b)
            if (a != b) names.insert(machineName(a, b));
    // Order counts, so RB and BR are separate names: 6 first colours times 5 different second ones
    // make 30. The set folds duplicates, so two pairs sharing a name would lower the count.
    EXPECT_EQ(names.size(), 30u);
}

TEST(BoardLayout, PictureNamesByLengthSideAndColour) {
    EXPECT_EQ(blockPictureName(1, 2, 5), "PA_Grid_Single_2_5.png");
    EXPECT_EQ(blockPictureName(2, 1, 3), "PA_Grid_Double_1_3.png");
    EXPECT_EQ(blockPictureName(3, 2, 6), "PA_Grid_Triple_2_6.png");
    EXPECT_EQ(blockPictureName(4, 1, 1), "");
    EXPECT_EQ(blockDummyName(3), "");
    // The arguments swap places in the file name: 3, 4 becomes 4_Base_3. The front picture carries
    // the 3 but not the 4.
    MachinePictures one = machinePictures(3, 4, false);
    EXPECT_EQ(one.base, "PA_MF_4_Base_3.png");
    EXPECT_EQ(one.overlay, "PA_MF_4_Base_3_Ani_1.png");
    EXPECT_EQ(one.front, "PA_MF_Ani_3_1.png");
    MachinePictures two = machinePictures(2, 1, true);
    EXPECT_EQ(two.base, "PA_MH_R_1_Base_2.png");
    EXPECT_EQ(two.overlay, "PA_MH_R_1_Base_2_Ani_1.png");
    EXPECT_EQ(machineSecondHalfName(4, 6), "PA_MH_L_6_Base_4.png");
    EXPECT_EQ(machineSecondOverlayName(4, 6), "PA_MH_L_6_Base_4_Ani_1.png");
}

TEST(BoardLayout, OverlaysOfTheSideMachinesMirrorWithTheBoard) {
    struct Case {
        int side;
        bool mirrored;
        eng::Vec2 fraction;
        bool flipped;
    };
    // Sides 1 and 3 sit at the middle, where a mirror changes nothing. Side 2 goes from 0.2 to 1 -
    // 0.2 = 0.8 and flips. Side 4 on a plain board is also at 0.8 but not flipped, so the flip
    // cannot be worked out from the fraction.
    for (Case c : {Case{1, false, {0.5f, 0.28f}, false}, Case{1, true, {0.5f, 0.28f}, false},
                   Case{3, true, {0.5f, 0.8f}, false}, Case{2, false, {0.2f, 0.6f}, false},
                   Case{2, true, {0.8f, 0.6f}, true}, Case{4, false, {0.8f, 0.6f}, false},
                   Case{4, true, {0.2f, 0.6f}, true}}) {
        OverlayPlacement p = overlayPlacement(c.side, c.mirrored);
        EXPECT_EQ(p.fraction, c.fraction) << "side " << c.side << " mirrored " << c.mirrored;
        EXPECT_EQ(p.flipped, c.flipped) << "side " << c.side << " mirrored " << c.mirrored;
    }
}

TEST(BoardLayout, RobotsStayWithinTheStartToleranceOnLargeBoards) {
    // Machine pictures of 100 drawn at scale 1 would put side 2 and 4 robots 26 units up, past
    // the 25-unit test that starts their walk; the offset is held a unit inside it.
    const eng::Vec2 m{500, 600};
    struct Case { int side; bool mirrored; eng::Vec2 at; };
    // Side 1 is lifted by a quarter of the drawn height, here 25, which is also held to 24. Side 3
    // needs only 0.11 of it, 11, and stays as it is. The sideways 5 is 0.05 of the width.
    for (Case c : {Case{1, false, {500, 624}}, Case{3, false, {500, 611}}, Case{2, false, {505, 624}},
                   Case{2, true, {495, 624}}, Case{4, false, {495, 624}}, Case{4, true, {505, 624}}}) {
        RobotPlacement p = robotPlacement(c.side, m, {100, 100}, 1.0f, c.mirrored);
        EXPECT_NEAR(p.position.x, c.at.x, 1e-3) << "side " << c.side << " mirrored " << c.mirrored;
        EXPECT_NEAR(p.position.y, c.at.y, 1e-3) << "side " << c.side << " mirrored " << c.mirrored;
        // The sideways step leaves room too: 5 across and 24 up is a distance of about 24.5, still
        // under 25.
        EXPECT_TRUE(p.position.nearlyEquals(m, 25)) << "side " << c.side;
    }
}

TEST(BoardLayout, RobotsStandBesideTheirMachinePerSide) {
    const eng::Vec2 m{300, 400};
    const eng::Size machine{100, 80};
    const float q = 0.5f;  // drawn size 50 x 40
    struct Case {
        int side;
        bool mirrored;
        eng::Vec2 at;
        bool flipped;
    };
    // With 50 x 40 drawn, side 1 rises 0.25 x 40 = 10, side 3 0.11 x 40 = 4.4, and sides 2 and 4
    // 0.26 x 40 = 10.4 with 0.05 x 50 = 2.5 sideways. The mirror turns that sideways step round
    // and flips the picture; side 1 ignores it.
    for (Case c : {Case{1, false, {300, 410}, false}, Case{3, false, {300, 404.4f}, false},
                   Case{2, false, {302.5f, 410.4f}, false}, Case{2, true, {297.5f, 410.4f}, true},
                   Case{4, false, {297.5f, 410.4f}, false}, Case{4, true, {302.5f, 410.4f}, true},
                   Case{1, true, {300, 410}, false}}) {
        RobotPlacement p = robotPlacement(c.side, m, machine, q, c.mirrored);
        EXPECT_NEAR(p.position.x, c.at.x, 1e-3) << "side " << c.side << " mirrored " << c.mirrored;
        EXPECT_NEAR(p.position.y, c.at.y, 1e-3) << "side " << c.side << " mirrored " << c.mirrored;
        EXPECT_EQ(p.flipped, c.flipped) << "side " << c.side << " mirrored " << c.mirrored;
    }
}

TEST(BoardLayout, ChainsSpreadAlongTheLongAxisAndPadlocksAlternate) {
    // One, three and four chains sit at (j + 1) / (count + 1), but two sit at the quarters instead
    // of the thirds, so that formula alone does not give this table.
    const std::vector<std::vector<float>> along = {{0.5f}, {0.25f, 0.75f}, {0.25f, 0.5f, 0.75f},
                                                   {0.2f, 0.4f, 0.6f, 0.8f}};
    for (int count = 1; count <= 4; ++count)
        for (int j = 0; j < count; ++j) {
            float f = along[count - 1][j];
            EXPECT_EQ(chainFraction(1, count, j), (eng::Vec2{0.5f, f})) << count << " chains, j " << j;
            EXPECT_EQ(chainFraction(2, count, j), (eng::Vec2{f, 0.5f})) << count << " chains, j " << j;
        }
    // Padlocks spread across the other axis than the chains: x on a block of axis 1, y on axis 2.
    // Even j takes 0.25 and odd j 0.75.
    for (int j = 0; j < 4; ++j) {
        float f = j % 2 == 0 ? 0.25f : 0.75f;
        EXPECT_EQ(lockFraction(1, j), (eng::Vec2{f, 0.5f}));
        EXPECT_EQ(lockFraction(2, j), (eng::Vec2{0.5f, f}));
    }
    // More chains than the layout plans for still stay on the block, in order.
    for (int j = 0; j < 10; ++j) {
        float y = chainFraction(1, 10, j).y;
        EXPECT_GT(y, 0);
        EXPECT_LT(y, 1);
        if (j > 0) {
            EXPECT_GT(y, chainFraction(1, 10, j - 1).y);
        }
    }
    EXPECT_EQ(chainPictureName(1), "PA_Chain.png");
    EXPECT_EQ(chainPictureName(2), "PA_Chain_2.png");
    EXPECT_EQ(chainPictureName(0), "");
}
