// quillor-sim's script parser (errors name the line and the reason), the `expect` path lookup
// and the comparisons.
#include <gtest/gtest.h>

#include "sim/sim_script.h"

namespace {

using nlohmann::json;

TEST(SimScript, ParsesWordsQuotesAndComments) {
    auto r = sim::parseScript("# a comment\n\nstore string \"key with spaces\" \"a b\"  # trailing\nlaunch\n"
                              "expect store.Coin_Count.value == 0\n");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 3u);
    EXPECT_EQ(r.commands[0].line, 3);
    EXPECT_EQ(r.commands[0].arg(1), "key with spaces");
    EXPECT_EQ(r.commands[0].arg(2), "a b");
    EXPECT_EQ(r.commands[2].line, 5);
}

// Covers mistakes found before anything runs: wrong words, counts and ranges, and also commands
// out of order, since the parser tracks whether a `launch` has come earlier in the script.
TEST(SimScript, ErrorsNameTheLineAndReason) {
    struct Case { const char* script; const char* error; };
    // Numbers must be plain decimals, so hex, exponents and `nan` are refused even where the value
    // would be in range: 0x10 is 16, well under 3600. The frame cap is the same hour at 60 frames
    // a second, 3600 * 60 = 216000, and 216001 is the first count past it. 1e300 is a valid double
    // but far above the largest float, about 3.4e38.
    const Case cases[] = {
        {"launch\njump 3", "line 2: unknown command `jump`"},
        {"tap 10", "line 1: `tap` takes 2 argument(s), given 1"},
        {"advance soon", "line 1: `advance` argument 1: `soon` is not a decimal number of seconds from 0 to 3600"},
        {"advance 1e9", "line 1: `advance` argument 1: `1e9` is not a decimal number of seconds from 0 to 3600"},
        {"advance 0x10", "line 1: `advance` argument 1: `0x10` is not a decimal number of seconds from 0 to 3600"},
        {"advance 3600.5", "line 1: `advance` argument 1: `3600.5` is not a decimal number of seconds from 0 to 3600"},
        {"advance nan", "line 1: `advance` argument 1: `nan` is not a decimal number of seconds from 0 to 3600"},
        {"tap 0x10 5", "line 1: `tap` argument 1: `0x10` is not a decimal number from -1000000 to 1000000"},
        {"frames 0", "line 1: `frames` argument 1: `0` is not a whole number of frames from 1 to 216000 (3600 s)"},
        // The same cap as `advance`: a billion frames would be 4,630 hours of game time.
        {"frames 1000000000", "line 1: `frames` argument 1: `1000000000` is not a whole number of frames from 1 to 216000 (3600 s)"},
        {"frames 216001", "line 1: `frames` argument 1: `216001` is not a whole number of frames from 1 to 216000 (3600 s)"},
        {"advance -2", "line 1: `advance` argument 1: `-2` is not a decimal number of seconds from 0 to 3600"},
        {"seed -1", "line 1: `seed` argument 1: `-1` is not a whole number from 0"},
        {"store int Coin_Count many", "line 1: `many` is not a 32-bit integer"},
        {"store int Coin_Count 99999999999", "line 1: `99999999999` is not a 32-bit integer"},
        {"store float AdScale 1e300", "line 1: `1e300` is not a float"},
        {"store list K V", "line 1: `store` argument 1: `list` is not int, bool, float or string"},
        {"host showRewardAd maybe", "line 1: `host` argument 2: `maybe` is not true, false or missing"},
        {"setting volume on", "line 1: unknown setting `volume`"},
        {"launch\nscreen 640 1136", "line 2: `screen` must come before `launch`"},
        {"launch\nlaunch", "line 2: `launch` runs once; use `restart` to launch again"},
        {"restart", "line 1: `restart` needs a `launch` first"},
        {"level 3", "line 1: `level` needs a `launch` first"},
        {"callback rewardAdShowFailed", "line 1: `rewardAdShowFailed` takes 1 argument(s) (I)V, given 0"},
        {"callback ISRewardAdsAvalable yes", "line 1: `yes` is not true or false"},
        {"callback noSuchMethod", "line 1: no native method `noSuchMethod`"},
        {"expect a.b ~ 3", "line 1: `expect` argument 2: `~` is not a comparison (== != < <= > >=)"},
        {"expect a.b == three", "line 1: `expect` argument 3: `three` is not a JSON value"},
        {"store string K \"open", "line 1: unclosed quote"},
        {"launch\ntap-node 12/x", "line 2: `x` in `12/x` is not a tag"},
        {"key home", "line 1: `key` argument 1: `home` is not back or other"},
        {"touch press 1 2", "line 1: `touch` argument 1: `press` is not down, move or up"},
    };
    for (const Case& c : cases) {
        auto r = sim::parseScript(c.script);
        EXPECT_FALSE(r.ok()) << c.script;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.script << " gave: " << r.error;
        // One bad line discards the whole script, even the valid `launch` before `jump 3`, so a
        // caller that runs the commands regardless runs nothing.
        EXPECT_TRUE(r.commands.empty()) << c.script;
    }
}

// The second argument says the game is already running. It turns the order rules round: `restart`
// is accepted as the first command, while `launch` and `screen` are refused.
TEST(SimScript, ScriptRunInPiecesKnowsTheGameLaunched) {
    EXPECT_TRUE(sim::parseScript("restart\ntap-block 1", true).ok());
    EXPECT_FALSE(sim::parseScript("screen 640 1136", true).ok());
    EXPECT_FALSE(sim::parseScript("launch", true).ok());
}

TEST(SimScript, PathLookup) {
    // Includes a real null and an empty list, so that both can be told from a path that leads
    // nowhere, or shown to give the same answer.
    json state = json::parse(R"({"store": {"Coin_Count": {"type": "int", "value": 40}},
        "host_calls": [{"method": "initInterstitial"}, {"method": "initBanner"}, {"method": "initReward"}],
        "scene": null, "empty": []})");
    struct Case { const char* path; json expected; };
    // A negative index counts from the end: with three calls, -1 is the last and -3 the first,
    // while -4 and 3 fall outside. A path that cannot be followed gives null instead of an error,
    // even through a null value or with a word used as a list index, so a missing value and a
    // stored null look alike. `length` counts the entries of a list or the keys of an object.
    const Case cases[] = {
        {"store.Coin_Count.value", 40},
        {"store.Coin_Count.type", "int"},
        {"host_calls.0.method", "initInterstitial"},
        {"host_calls.-1.method", "initReward"},
        {"host_calls.-3.method", "initInterstitial"},
        {"host_calls.-4.method", nullptr},
        {"host_calls.3", nullptr},
        {"host_calls.length", 3},
        {"store.length", 1},
        {"empty.length", 0},
        {"store.Missing.value", nullptr},
        {"scene", nullptr},
        {"scene.name", nullptr},
        {"host_calls.x", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(sim::lookupPath(state, c.path), c.expected) << c.path;
}

// Equality between numbers allows a small difference, so values that went through float arithmetic
// can be compared with round ones.
TEST(SimScript, Comparisons) {
    struct Case { json actual; const char* op; json expected; bool holds; };
    // A gap of 0.0005 counts as equal and 0.002 does not, and `!=` must give the exact opposite in
    // both cases. Whole and fractional numbers compare by value, as in 5 > 4.5. Types are not
    // converted: true does not equal 1, and null is not less than 1. Text is ordered as well as
    // matched.
    const Case cases[] = {
        {1.0005, "==", 1, true},
        {1.002, "==", 1, false},
        {1.002, "!=", 1, true},
        {1.0005, "!=", 1, false},
        {3, "<", 4, true},
        {4, "<=", 4, true},
        {5, ">", 4.5, true},
        {4, ">=", 4.01, false},
        {"ADMOB", "==", "ADMOB", true},
        {"ADMOB", "!=", "UNITY", true},
        {true, "==", true, true},
        {true, "==", 1, false},
        {nullptr, "==", nullptr, true},
        {nullptr, "<", 1, false},
        {"a", "<", "b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::compareValues(c.actual, c.op, c.expected), c.holds) << c.actual << " " << c.op << " " << c.expected;
}

// The flag beside each word says whether it was quoted in the script. Unquoted words are read as
// JSON, so null becomes a real null.
TEST(SimScript, ExpectValues) {
    EXPECT_EQ(*sim::parseExpectValue({"12.5", false}), json(12.5));
    EXPECT_EQ(*sim::parseExpectValue({"null", false}), json(nullptr));
    EXPECT_EQ(*sim::parseExpectValue({"true", true}), json("true"));  // quoted: text
    // A bare word is not JSON and yields no value, so text in an `expect` line has to be quoted.
    EXPECT_FALSE(sim::parseExpectValue({"ADMOB", false}).has_value());
}

}  // namespace
