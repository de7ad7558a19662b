// The plain decisions behind the level outcome, boosters, popups and coin flights.
#include "app/node_tags.h"
#include "play/outcome_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace outcome;

// Lowest value 4, highest 6 and exactly three distinct values can only mean the set {4, 5, 6}, so
// the three checks together pin a whole band. Level 49 is the last of the lower band and 50 the
// first of the upper one.
TEST(LevelReward, BandsAroundLevelFifty) {
    struct Row { int level; int low, high; };
    for (Row row : {Row{1, 4, 6}, Row{49, 4, 6}, Row{50, 7, 9}, Row{51, 7, 9}, Row{400, 7, 9}}) {
        std::set<int> seen;
        // The two draws at the top of the uint32_t range would fall below the band if the draw
        // became a negative signed int before a remainder was taken.
        for (uint32_t r : {0u, 1u, 2u, 3u, 4u, 5u, 0xffffffffu, 0xfffffffeu}) seen.insert(levelRewardCoins(row.level, r));
        EXPECT_EQ(*seen.begin(), row.low) << row.level;
        EXPECT_EQ(*seen.rbegin(), row.high) << row.level;
        EXPECT_EQ(seen.size(), 3u) << row.level;
    }
}

// Levels 5, 9 and 13 ask for a rating until it is answered; once answered they give Nothing and do
// not fall back to an interstitial. The small even levels and the levels tried from 14 up give an
// interstitial, while 0, though even, gives nothing.
TEST(AfterLevel, RateUsInterstitialOrNothing) {
    struct Row { int level; bool answered; AfterLevel expect; };
    const Row rows[] = {
        {1, false, AfterLevel::Nothing},       {2, false, AfterLevel::Interstitial},
        {3, false, AfterLevel::Nothing},       {4, true, AfterLevel::Interstitial},
        {5, false, AfterLevel::RateUs},        {5, true, AfterLevel::Nothing},
        {7, false, AfterLevel::Nothing},       {9, false, AfterLevel::RateUs},
        {9, true, AfterLevel::Nothing},        {11, true, AfterLevel::Nothing},
        {13, false, AfterLevel::RateUs},       {13, true, AfterLevel::Nothing},
        {14, false, AfterLevel::Interstitial}, {15, false, AfterLevel::Interstitial},
        {16, true, AfterLevel::Interstitial},  {137, false, AfterLevel::Interstitial},
        {0, false, AfterLevel::Nothing},
    };
    for (const Row& r : rows) EXPECT_EQ(afterLevelComplete(r.level, r.answered), r.expect) << r.level;
    EXPECT_FLOAT_EQ(afterLevelDelay(AfterLevel::RateUs), 0.35f);
    EXPECT_FLOAT_EQ(afterLevelDelay(AfterLevel::Interstitial), 0.3f);
}

// Spending the exact balance succeeds with 0 left, which differs from nullopt, so a caller has to
// test for a value and not for a non-zero one. A price of -1 is refused; it must not add a coin.
TEST(Coins, SpendingNeverGoesBelowZeroAndTakesNothingWhenShort) {
    struct Row { int balance, price; std::optional<int> left; };
    const Row rows[] = {{150, 150, 0}, {149, 150, std::nullopt}, {0, 100, std::nullopt},
                        {250, 200, 50}, {99, 100, std::nullopt}, {5, -1, std::nullopt}};
    for (const Row& r : rows) EXPECT_EQ(spendCoins(r.balance, r.price), r.left) << r.balance << "-" << r.price;
}

TEST(Coins, GainsSaturateAndRepairANegativeBalance) {
    EXPECT_EQ(addToCounter(6, 100), 106);
    // Plain int addition would overflow here, which is undefined behaviour, so the sum has to be
    // limited before or instead of being computed in int.
    EXPECT_EQ(addToCounter(INT32_MAX - 1, 100), INT32_MAX);
    // A negative balance counts as 0 before the gain is added: -20 and 5 give 5, not -15. A loss
    // larger than the balance stops at 0.
    EXPECT_EQ(addToCounter(-20, 5), 5);
    EXPECT_EQ(addToCounter(3, -10), 0);
}

// The lock is judged before the coins: 1000 coins against a price of 100 still give Locked. Having
// exactly the price is enough to arm.
TEST(Boosters, PressOutcomes) {
    struct Row { bool locked; int coins, price; BoosterPress expect; };
    const Row rows[] = {{true, 1000, 100, BoosterPress::Locked}, {false, 99, 100, BoosterPress::TooFewCoins},
                        {false, 100, 100, BoosterPress::Arm},    {false, 199, 200, BoosterPress::TooFewCoins},
                        {false, 200, 200, BoosterPress::Arm}};
    for (const Row& r : rows) EXPECT_EQ(boosterPress(r.locked, r.coins, r.price), r.expect);
    // Boosters count from 0 here, and each threshold is tried on both sides: 5 and 6 for booster
    // 0, 9 and 10 for booster 1. The locked texts below name the same two levels, so a changed
    // threshold must reach both.
    EXPECT_FALSE(boosterUnlocked(0, 5));
    EXPECT_TRUE(boosterUnlocked(0, 6));
    EXPECT_FALSE(boosterUnlocked(1, 9));
    EXPECT_TRUE(boosterUnlocked(1, 10));
    EXPECT_STREQ(boosterLockedText(0), "Open At Level 6");
    EXPECT_STREQ(boosterLockedText(1), "Open At Level 10");
}

// Mirroring negates the x step of sides 2 and 4 and leaves the vertical steps of sides 1 and 3
// alone. The arguments 70 and 80 are the horizontal and vertical step lengths; a side outside 1 to
// 4 gives no step.
TEST(Boosters, EaterStepPerSideAndMirror) {
    struct Row { int side; bool flipped; eng::Vec2 step; };
    const Row rows[] = {{1, false, {0, -80}}, {1, true, {0, -80}}, {3, false, {0, 80}}, {3, true, {0, 80}},
                        {2, false, {-70, 0}}, {2, true, {70, 0}},  {4, false, {70, 0}}, {4, true, {-70, 0}},
                        {0, false, {0, 0}},   {5, true, {0, 0}}};
    for (const Row& r : rows) EXPECT_EQ(eaterStep(r.side, r.flipped, 70, 80), r.step) << r.side << r.flipped;
}

TEST(Boosters, FirstOccurrencesKeepOrder) {
    const int crossed[] = {7, 3, 7, 7, 1, 3, 9};
    EXPECT_EQ(firstOccurrences(crossed), (std::vector<int>{7, 3, 1, 9}));
    EXPECT_TRUE(firstOccurrences(std::span<const int>{}).empty());
}

// A point overlaps when it lies 0 to 25 units right of and 0 to 25 units above an earlier one.
// With the earlier coin at (300, 520), x = 325 still counts, while 325.01 and 299.99 do not.
TEST(Scatter, OverlapIncludesEdges) {
    const eng::Vec2 earlier[] = {{300, 520}};
    struct Row { eng::Vec2 p; bool overlaps; };
    const Row rows[] = {{{300, 520}, true},   {{325, 545}, true},  {{325.01f, 530}, false},
                        {{310, 545.01f}, false}, {{299.99f, 530}, false}, {{310, 519.9f}, false}};
    for (const Row& r : rows) EXPECT_EQ(scatterOverlaps(r.p, earlier, 25, 25), r.overlaps) << r.p.x << "," << r.p.y;
}

TEST(Scatter, RedrawsUntilClearOfEveryEarlierCoin) {
    // Draws (in unit steps): first lands on the earlier coin's cell, the second is clear.
    const ScatterArea area{290, 350, 520, 540, 25, 25};
    const eng::Vec2 earlier[] = {{290, 520}};
    // Draws are used in pairs, x before y. (0, 0) gives (290, 520), exactly the earlier coin;
    // (0.9, 0.5) gives (344, 530), which is past 290 + 25 = 315 and therefore clear.
    std::vector<float> draws = {0.0f, 0.0f, 0.9f, 0.5f};
    size_t next = 0;
    // at() throws on a fifth draw, so drawing too often fails the test instead of reading past the
    // list.
    eng::Vec2 p = scatterPoint(area, earlier, [&] { return draws.at(next++); });
    EXPECT_EQ(next, 4u);
    EXPECT_FLOAT_EQ(p.x, 290 + 60 * 0.9f);
    EXPECT_FLOAT_EQ(p.y, 530);
}

TEST(Scatter, TwelveCoinsFromARealSourceNeverOverlap) {
    // With only 10 units of height, the vertical distance can never clear a 25-unit cell, so each
    // coin must lie left of, below, or more than 25 units right of every earlier one.
    const ScatterArea area{80, 120, 1080, 1090, 25, 25};
    uint32_t state = 12345;
    // The shift keeps 24 bits, which a float holds exactly, and dividing by 2^24 keeps the result
    // below 1. The fixed start value makes each run draw the same points.
    auto unit = [&] { state = state * 1664525u + 1013904223u; return static_cast<float>(state >> 8) / 16777216.0f; };
    std::vector<eng::Vec2> coins;
    for (int k = 0; k < 12; ++k) {
        eng::Vec2 p = scatterPoint(area, coins, unit);
        EXPECT_FALSE(scatterOverlaps(p, coins, 25, 25));
        EXPECT_GE(p.x, 80); EXPECT_LE(p.x, 120); EXPECT_GE(p.y, 1080); EXPECT_LE(p.y, 1090);
        // Added after the check, because a coin at zero distance from itself counts as
        // overlapping.
        coins.push_back(p);
    }
}

// The result is 0 when nothing is open, so 0 cannot serve as a popup's tag. The pairs fix the
// priority: the video error comes before free coins, and level complete before settings.
TEST(Popups, TouchGoesToTheFirstOpenInOrder) {
    struct Row { std::set<int> open; int expect; };
    const Row rows[] = {
        {{}, 0},
        {{kTagSettings}, kTagSettings},
        {{kTagOutOfMoves, kTagFreeCoins}, kTagFreeCoins},
        {{kTagOutOfMoves, kTagVideoError}, kTagVideoError},
        {{kTagFreeCoins, kTagVideoError, kTagOutOfMoves}, kTagVideoError},
        {{kTagLevelComplete, kTagRateUs}, kTagRateUs},
        {{kTagLevelComplete, kTagVideoError}, kTagVideoError},
        {{kTagLevelComplete, kTagSettings}, kTagLevelComplete},
    };
    for (const Row& r : rows)
        EXPECT_EQ(firstOpen(kTouchOrder, [&](int t) { return r.open.count(t) > 0; }), r.expect);
    // The video error is drawn above every popup it can open over.
    for (int z : {kZLevelComplete, kZOutOfMoves, kZFreeCoins, kZRateUs, kZSettings}) EXPECT_GT(kZVideoError, z);
}

// Level complete and out of moves are not closed by the back key: with nothing smaller above them
// the step is LeaveLevel with tag 0. Each row also pins the closing times and keypad pause that
// belong to its action.
TEST(Popups, BackKeyClosesTheTopSmallPopupOrLeaves) {
    struct Row { std::set<int> open; BackKey action; int tag; float shrink, fade, pause; };
    const Row rows[] = {
        {{kTagShopPanel, kTagSettings}, BackKey::CloseShop, kTagShopPanel, 0.25f, 0.25f, 0.3f},
        {{kTagVideoError, kTagFreeCoins}, BackKey::ClosePopup, kTagVideoError, 0.35f, 0.25f, 0.35f},
        {{kTagFreeCoins, kTagOutOfMoves}, BackKey::ClosePopup, kTagFreeCoins, 0.35f, 0.25f, 0.35f},
        {{kTagRateUs, kTagLevelComplete}, BackKey::ClosePopup, kTagRateUs, 0.2f, 0.1f, 0.2f},
        {{kTagSettings}, BackKey::ClosePopup, kTagSettings, 0.35f, 0.25f, 0.35f},
        {{kTagLevelComplete}, BackKey::LeaveLevel, 0, 0.2f, 0.2f, 0.18f},
        {{kTagOutOfMoves}, BackKey::LeaveLevel, 0, 0.2f, 0.2f, 0.18f},
        {{}, BackKey::LeaveLevel, 0, 0.2f, 0.2f, 0.18f},
    };
    for (const Row& r : rows) {
        BackKeyStep s = backKeyStep([&](int t) { return r.open.count(t) > 0; });
        EXPECT_EQ(s.action, r.action);
        EXPECT_EQ(s.tag, r.tag);
        EXPECT_FLOAT_EQ(s.close.shrink, r.shrink);
        EXPECT_FLOAT_EQ(s.close.fade, r.fade);
        EXPECT_FLOAT_EQ(s.keypadPause, r.pause);
    }
}

// A closed popup drops the outcome whatever its status, so a late reward is not paid to another
// popup. An unknown status such as 7 keeps waiting and neither pays nor fails.
TEST(Popups, VideoOutcomeBelongsToTheAskingPopup) {
    struct Row { int status; bool open; VideoPoll expect; };
    const Row rows[] = {{0, true, VideoPoll::Wait}, {1, true, VideoPoll::Pay},   {2, true, VideoPoll::Fail},
                        {0, false, VideoPoll::Drop}, {1, false, VideoPoll::Drop}, {2, false, VideoPoll::Drop},
                        {7, true, VideoPoll::Wait}};
    for (const Row& r : rows) EXPECT_EQ(videoPoll(r.status, r.open), r.expect) << r.status << r.open;
}
