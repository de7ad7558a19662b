// quillor-sim's runner on the real game: block swipes reach the play scene's rules (a swipe
// along the block's axis spends one move, across it none), runtime errors name the line, and
// the state is read without changing the game.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string_view>

#include "sim/simulator.h"

namespace {

sim::Options options() {
    sim::Options o;
    o.assetsDir = QUILLOR_ASSETS_DIR;
    return o;
}

// Holds one simulator for the length of a test, so a script can be given in pieces and each piece
// carries on with the game the last one left.
class SimRunnerTest : public ::testing::Test {
protected:
    // Passing launched() to the parser lets a later piece use commands that need a running game
    // without repeating `launch`. A parse error is recorded as a test failure but does not stop
    // the caller, which gets the outcome of whatever commands were parsed.
    sim::Outcome run(const std::string& script) {
        sim::ParseResult parsed = sim::parseScript(script, simulator.launched());
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        std::ostringstream out;
        sim::Outcome outcome;
        // A false return ends the script, and the outcome then describes the command that stopped
        // it.
        for (const auto& c : parsed.commands)
            if (!simulator.step(c, out, outcome)) break;
        return outcome;
    }
    sim::Simulator simulator{options()};
};

TEST_F(SimRunnerTest, SwipeAlongTheAxisSpendsOneMoveAndAcrossItNone) {
    // The key is stored before `launch`, so the game already finds it when it starts.
    ASSERT_EQ(run("store bool isGameLaunchFirstTime true\nlaunch\nlevel 2\nadvance 1.5").status, 0);
    nlohmann::json play = simulator.state()["play"];
    ASSERT_TRUE(play.is_object());
    ASSERT_FALSE(play["blocks"].empty());
    // This refers into the local copy `play`, so the swipes below cannot change it. Each later
    // reading calls state() again for the same reason.
    const nlohmann::json& block = play["blocks"][0];
    int moves = play["Total_Moves"].get<int>();
    bool vertical = block["axis"].get<int>() == 1;
    std::string across = vertical ? "right" : "up";
    std::string along = vertical ? "up" : "right";

    // The across swipe goes first, so both checks count from the same start: with 20 moves left,
    // 20 are expected after it and 19 after the swipe along the axis.
    ASSERT_EQ(run("swipe-block 1 " + across + "\nadvance 1").status, 0);
    EXPECT_EQ(simulator.state()["play"]["Total_Moves"].get<int>(), moves);
    ASSERT_EQ(run("swipe-block 1 " + along + "\nadvance 1").status, 0);
    EXPECT_EQ(simulator.state()["play"]["Total_Moves"].get<int>(), moves - 1);
}

TEST(SimRunner, RuntimeErrorsNameTheLine) {
    struct Case { const char* script; const char* error; };
    // These scripts all parse and fail only when run. The second tag does not fit in 32 bits: cut
    // down it would become 1215752191, so the message must repeat it as written.
    const Case cases[] = {
        {"launch\ntap-node 424242", "line 2: no child tagged 424242 under scene"},
        {"launch\ntap-node 99999999999", "line 2: no child tagged 99999999999 under scene"},
        {"launch\ntap-machine 1", "line 2: `tap-machine` needs the play scene running"},
    };
    for (const Case& c : cases) {
        // A new simulator for each case, since each script has its own `launch` and none may see
        // the scene left by another.
        sim::Simulator fresh{options()};
        sim::ParseResult parsed = sim::parseScript(c.script);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        std::ostringstream out;
        sim::Outcome outcome = fresh.run(parsed.commands, out);
        EXPECT_EQ(outcome.status, 2) << c.script;
        EXPECT_NE(outcome.message.find(c.error), std::string::npos) << outcome.message;
    }
}

TEST(SimRunner, ACommandTheParserDoesNotKnowIsAnErrorNamingItsLine) {
    // A command built by hand (a tool's own script, not through the parser) stops the run.
    sim::Simulator fresh{options()};
    sim::Command jump;
    jump.line = 7;
    jump.name = "jump";
    std::ostringstream out;
    sim::Outcome outcome;
    EXPECT_FALSE(fresh.step(jump, out, outcome));
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.message, "line 7: unknown command `jump`");
}

TEST(SimRunner, EveryCommandHasOneEntryWithAHandler) {
    std::set<std::string_view> names;
    for (const sim::CommandEntry& entry : sim::scriptCommands()) {
        EXPECT_TRUE(names.insert(entry.name).second) << "`" << entry.name << "` twice";
        EXPECT_NE(entry.run, nullptr) << entry.name;
        // Compares addresses, so the lookup must return the table's own entry and not a copy. That
        // is also why the loop takes entries by reference.
        EXPECT_EQ(sim::findCommand(entry.name), &entry);
        EXPECT_LE(entry.optional, entry.args.size()) << entry.name;
    }
}

TEST_F(SimRunnerTest, DumpChangesNothing) {
    ASSERT_EQ(run("launch\nadvance 0.5").status, 0);
    nlohmann::json first = simulator.state();
    nlohmann::json second = simulator.state();
    // No command runs between the two readings, so any difference would come from reading the
    // state itself.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first["host_calls"].size(), 3u);
}

}  // namespace
