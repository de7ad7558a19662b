// The robot timing check on a board of its own: one red block under a robot that walks the top
// cutters. Swiped while the robot stands at the block's cutter, the block bounces; with no spare
// swipe that start loses, with one it wins, and the check finds the spare it needs.
#include <gtest/gtest.h>

#include <string>

#include "tools/levels/level_source.h"
#include "tools/replay/level_replay.h"

namespace {

// Machines 1..3 over the columns from the right: block a slides a cell up and leaves through
// machine 3, where the robot stands from 1.5 to 2.5 s into its walk from machine 1. (A block next
// to the cutter would get its move back from a bounce.)
std::string fixtureText(int moves) {
    return "level 40\n"
           "size 3 x 3\n"
           "anchor 420 668\n"
           "pitch 100\n"
           "scale 1\n"
           "moves " + std::to_string(moves) + "\n"
           "\n"
           "board\n"
           "      R  G  B\n"
           "   B  .  .  .  R\n"
           "   G  a  .  .  G\n"
           "   R  a  .  .  B\n"
           "      B  G  R\n"
           "\n"
           "block a R vertical\n"
           "robot top 1 3\n";
}

levels::LevelSource fixture(int moves) {
    levels::ParseResult parsed = levels::parseLevelSource(fixtureText(moves), "robot_fixture.txt");
    EXPECT_TRUE(parsed.level) << (parsed.errors.empty() ? "" : parsed.errors.front().text());
    EXPECT_TRUE(levels::checkLevelSource(*parsed.level).empty()) << levels::checkLevelSource(*parsed.level).front().text();
    return *parsed.level;
}

replay::Options playing(double gap, double start) {
    replay::Options o;
    o.assetsDir = QUILLOR_ASSETS_DIR;
    o.playSource = true;
    o.gapMin = o.gapMax = gap;
    o.startOffset = start;
    return o;
}

struct Case {
    const char* what;
    int moves;
    double gap, start, bounceWait;
    bool won;
    int cost;  // swipes the robot cost
};

TEST(RobotTiming, AStartIntoTheRobotLosesWithoutASpareSwipeAndWinsWithOne) {
    const Case cases[] = {
        {"a start clear of the robot, no spare", 1, 1, 0.5, 1.25, true, 0},
        {"a start into the robot, no spare", 1, 1, 2, 1.25, false, 1},
        {"a start into the robot, one spare", 2, 1, 2, 1.25, true, 1},
        // Swiping again at once meets the robot still resting at the cutter; the bounce wait
        // lets it step on first.
        {"a quick rhythm that swipes again at once", 2, 0.5, 1.5, 0, false, 2},
        {"a quick rhythm that lets the robot step on", 2, 0.5, 1.5, 1.25, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replay::Options o = playing(c.gap, c.start);
        o.bounceWait = c.bounceWait;
        const replay::LevelReplay r = replay::replayLevel(fixture(c.moves), 0, o);
        EXPECT_EQ(r.won, c.won) << replay::describe(r);
        EXPECT_EQ(r.robotCost, c.cost) << replay::describe(r);
        if (c.won) {
            EXPECT_EQ(r.movesLeft, c.moves - 1 - c.cost);
        } else {
            EXPECT_NE(r.reason.find("out of moves"), std::string::npos) << r.reason;
        }
    }
}

TEST(RobotTiming, TheCheckSpreadsItsStartsOverTheWalkAndFindsTheSpareSwipe) {
    replay::TimingOptions t;
    t.replay = playing(0, 0);
    t.jobs = 2;
    int progressed = 0;
    t.progress = [&](int done, int total) {
        progressed = done;
        EXPECT_LE(done, total);
    };
    const levels::LevelSource tight = fixture(1);
    // A walk from machine 1 to 3 and back: four steps of 1.25 s.
    EXPECT_DOUBLE_EQ(replay::robotWalkCycle(tight), 5.0);
    const std::vector<replay::TimingRun> runs = replay::timingRuns(tight, t);
    ASSERT_EQ(runs.size(), 12u * 10u);  // nine steady rhythms and three random ones, ten starts each
    EXPECT_DOUBLE_EQ(runs[0].gapMin, 0.5);
    EXPECT_DOUBLE_EQ(runs[8 * 10].gapMax, 2.5);
    EXPECT_EQ(runs[9 * 10].seed, 1);
    for (int k = 0; k < 10; ++k) EXPECT_DOUBLE_EQ(runs[k].startOffset, 0.5 * k);
    // Robots of three and two steps stand at their starts together again after twelve steps
    // (15 s); the starts cover all of it, half a second apart.
    levels::LevelSource two = tight;
    two.robots = {{1, 1, 4, 0}, {3, 9, 7, 0}};
    EXPECT_DOUBLE_EQ(replay::robotWalkCycle(two), 15.0);
    const std::vector<replay::TimingRun> twoRuns = replay::timingRuns(two, t);
    ASSERT_EQ(twoRuns.size(), 12u * 30u);
    EXPECT_DOUBLE_EQ(twoRuns[29].startOffset, 14.5);

    const replay::TimingReport lost = replay::checkRobotTiming(tight, t);
    EXPECT_EQ(progressed, 120);
    EXPECT_FALSE(lost.passed()) << replay::describe(lost);
    EXPECT_EQ(lost.runs, 120);
    EXPECT_GT(lost.won, 0) << "some starts miss the robot";
    EXPECT_EQ(lost.firstFailure.gapMin, 0.5);
    EXPECT_GE(lost.firstFailure.startOffset, 1.0);
    EXPECT_LE(lost.firstFailure.startOffset, 2.5);
    EXPECT_EQ(lost.mostSwipesLost, 1);
    EXPECT_EQ(lost.fewestMovesLeft, -1);
    EXPECT_NE(replay::describe(lost).find("needs 1 spare"), std::string::npos) << replay::describe(lost);

    // A player who swipes again at once may bounce again after the moves ran out: the lost run is
    // played on with moves to spare, so the report counts every swipe the robot would take.
    replay::TimingOptions hasty = t;
    hasty.replay.bounceWait = 0;
    const replay::TimingReport hastyReport = replay::checkRobotTiming(tight, hasty);
    EXPECT_GE(hastyReport.mostSwipesLost, 2) << replay::describe(hastyReport);
    EXPECT_EQ(hastyReport.fewestMovesLeft, 1 - 1 - hastyReport.mostSwipesLost) << replay::describe(hastyReport);

    // The budget the report asks for wins every run, and the same in one process.
    const levels::LevelSource spare = fixture(1 + lost.spareNeeded());
    t.jobs = 1;
    const replay::TimingReport won = replay::checkRobotTiming(spare, t);
    EXPECT_TRUE(won.passed()) << replay::describe(won);
    EXPECT_EQ(won.fewestMovesLeft, 0);
    EXPECT_EQ(won.mostSwipesLost, 1);
}

// A 4 x 6 board of long blocks with one robot on the top side. With one spare swipe the robot
// walking machines 3 and 4 costs a careless player the level; other walks of that side do not.
levels::LevelSource walkFixture(int moves, const char* walk) {
    const std::string text = "level 39\nsize 4 x 6\nanchor 464 852\npitch 96\nscale 0.96\nmoves " + std::to_string(moves) +
                             "\n\nboard\n"
                             "     R  B  R  G\n"
                             "  G  c  .  b  a  B\n"
                             "  B  e  .  .  d  R\n"
                             "  G  e  g  f  .  B\n"
                             "  R  i  h  f  .  Y\n"
                             "  Y  .  k  .  j  R\n"
                             "  Y  .  k  l  l  G\n"
                             "     Y  G  G  R\n\n"
                             "block a R vertical\nblock b B horizontal\nblock c B horizontal\nblock d B horizontal\n"
                             "block e Y\nblock f G\nblock g G horizontal\nblock h Y horizontal\nblock i Y horizontal\n"
                             "block j R horizontal\nblock k B\nblock l Y\n"
                             "robot " + walk + "\n";
    levels::ParseResult parsed = levels::parseLevelSource(text, "walk_fixture.txt");
    EXPECT_TRUE(parsed.level) << (parsed.errors.empty() ? "" : parsed.errors.front().text());
    return parsed.level ? *parsed.level : levels::LevelSource{};
}

TEST(RobotTiming, ARefitFindsAWalkThatWinsEveryRunOrLeavesTheLevelAlone) {
    replay::TimingOptions t;
    t.replay = playing(0, 0);
    t.jobs = 2;
    const levels::LevelSource lost = walkFixture(14, "top 3 4");
    ASSERT_FALSE(replay::checkRobotTiming(lost, t).passed());

    // Every walk offered keeps the robot's side, is not the old one, and passes a cutter that
    // the fewest plan cuts at.
    const auto walks = replay::otherRobotWalks(lost);
    ASSERT_FALSE(walks.empty());
    for (const auto& w : walks) {
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].side, levels::kTop);
        EXPECT_FALSE(w[0].start == 3 && w[0].end == 4);
        EXPECT_LT(w[0].start, w[0].end) << "on the top side a robot walks towards higher machine numbers";
    }

    levels::LevelSource fitted = lost;
    std::vector<std::string> heard;
    const replay::RefitResult r = replay::refitRobotWalks(fitted, t, 10, [&](const std::string& line) { heard.push_back(line); });
    ASSERT_TRUE(r.fitted) << replay::describe(r.report);
    EXPECT_EQ(static_cast<int>(heard.size()), r.tried);
    EXPECT_TRUE(r.report.passed());
    ASSERT_EQ(fitted.robots.size(), 1u);
    EXPECT_EQ(r.walk, std::to_string(fitted.robots[0].start) + "->" + std::to_string(fitted.robots[0].end));
    EXPECT_TRUE(replay::checkRobotTiming(fitted, t).passed()) << "the walk given is the walk that won";
    EXPECT_EQ(fitted.moves, 14) << "a refit changes the walk, never the budget";

    // Without a spare swipe no walk saves every run: the level keeps its walk.
    levels::LevelSource tight = walkFixture(13, "top 3 4");
    const replay::RefitResult none = replay::refitRobotWalks(tight, t, 2);
    EXPECT_FALSE(none.fitted);
    EXPECT_EQ(none.tried, 2);
    EXPECT_EQ(tight.robots[0].start, 3);
    EXPECT_EQ(tight.robots[0].end, 4);
}

}  // namespace
