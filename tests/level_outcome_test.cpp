// The level-complete and out-of-moves popups on a real headless play scene: stored counters,
// rewards, what follows a level, the bonus and move videos, the buttons and their timings.
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "tests/outcome_fixture.h"

#include <functional>
#include <set>

using namespace outcome;

// Drives a headless play scene through its two level-end popups and checks what gets stored,
// shown, played and scheduled. Each test starts a level with a chosen stored level, displayed
// level and coin balance, and opens the popup by calling the scene's own method. It then taps
// buttons and steps time to just before and just after each expected moment. Video outcomes arrive
// as host reports, so the availability flag and the host's answer must be set before the video
// button is tapped. Coins and counters are read from the store and compared with the labels, which
// may lag behind it.
struct LevelCompleteTest : OutcomeTest {
    // Opens the level-complete popup of displayed level `display` with `balance` coins.
    Play_Area_Demo* complete(int display, int balance = 0, bool rateUsAnswered = false) {
        // Written on each call, before the popup opens, so an answered row in a loop cannot decide
        // the rate-us prompt of the next row.
        store().setBoolForKey(store_key::FirstTimeRateUs, rateUsAnswered);
        Play_Area_Demo* p = startLevel(1, display, balance);
        p->Level_Complated_Popup();
        return p;
    }
    // Sets up both halves of a playable video: the game's flag that one is available and the
    // host's answer when asked to show it. Neither pays anything; the test must still send the
    // outcome with hostReports.
    void paidVideo() {
        Rewards_Ads_Valable = true;
        hostCalls.setAnswer("showRewardAd", true);
    }
};

TEST_F(LevelCompleteTest, RewardBandAndStoredAdvance) {
    struct Row { int display, low, high; };
    // The rows stand on both sides of the band edge: displayed level 49 pays 4 to 6 coins, level
    // 50 pays 7 to 9.
    for (Row r : {Row{49, 4, 6}, Row{50, 7, 9}}) {
        Play_Area_Demo* p = complete(r.display, 20);
        EXPECT_GE(p->Complete.Level_Reward_Coins, r.low);
        EXPECT_LE(p->Complete.Level_Reward_Coins, r.high);
        // The reward is in the store as soon as the popup opens. A reward of 5 makes the stored
        // balance 25 while the popup still shows 20.
        EXPECT_EQ(coins(), 20 + p->Complete.Level_Reward_Coins);
        EXPECT_EQ(store().getIntegerForKey(store_key::Count_Level), 2);
        EXPECT_EQ(store().getIntegerForKey(store_key::Display_Level), r.display + 1);
        EXPECT_EQ(p->Complete.Complete_Reward_Label->getString(), eng::format("+%d", p->Complete.Level_Reward_Coins));
        // The popup's own counter keeps the old balance until the coins have flown.
        EXPECT_EQ(p->Complete.Complete_Coin_Label->getString(), "20");
        // The event names the level just finished, although the stored number has moved on:
        // I_Quillor_LC_49 while Display_Level is already 50.
        EXPECT_EQ(analytics().back(), "I_Quillor_LC_" + std::to_string(r.display));
        EXPECT_TRUE(open(kTagLevelComplete));
        EXPECT_EQ(p->getChildByTag(kTagLevelComplete)->getLocalZOrder(), 14);
    }
}

TEST_F(LevelCompleteTest, EveryBandValueTurnsUpOverManyLevels) {
    std::set<int> seen;
    for (int i = 0; i < 12; ++i) seen.insert(complete(12)->Complete.Level_Reward_Coins);
    // Comparing whole sets fails in both directions: on a reward outside 4..6 and on a value that
    // none of the twelve completions produced.
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
}

TEST_F(LevelCompleteTest, RateUsOrInterstitialAfterTheLevel) {
    struct Row { int display; bool answered; bool rateUs; bool interstitial; };
    // No row expects both follow-ups. Level 5 appears twice: unanswered it opens the prompt,
    // answered it gets nothing, so the interstitial does not take the prompt's place.
    const Row rows[] = {{5, false, true, false}, {5, true, false, false},  {9, false, true, false},
                        {13, true, false, false}, {2, false, false, true}, {14, false, false, true},
                        {15, false, false, true}, {16, true, false, true}, {1, false, false, false},
                        {3, false, false, false}, {7, false, false, false}, {11, false, false, false}};
    for (const Row& r : rows) {
        // Calls add up across rows, so the count is cleared before the popup opens; otherwise an
        // earlier interstitial would satisfy or break this row.
        hostCalls.clearCalls();
        complete(r.display, 0, r.answered);
        const float delay = r.rateUs ? 0.35f : 0.3f;
        // Looks two frames before the delay ends and, after the next step, two frames past it. For
        // 0.3 s that is about 0.267 s and 0.333 s.
        advance(delay - 2.0 / 60);
        EXPECT_FALSE(open(kTagRateUs)) << r.display;
        EXPECT_EQ(hostCalls.countOf("showInterstitial"), 0) << r.display;
        advance(4.0 / 60);
        EXPECT_EQ(open(kTagRateUs), r.rateUs) << r.display;
        EXPECT_EQ(hostCalls.countOf("showInterstitial") > 0, r.interstitial) << r.display;
        // One more second catches an interstitial that comes late on a row that expects none.
        advance(1);
        EXPECT_EQ(hostCalls.countOf("showInterstitial") > 0, r.interstitial) << r.display;
    }
}

TEST_F(LevelCompleteTest, TapsWaitForTheDelayOnTheBackground) {
    // Level 2 waits 0.3 s for its interstitial, level 5 0.35 s for the rate-us prompt.
    struct Row { int display; double delay; int topButton; };
    for (Row r : {Row{2, 0.3, kButtonContinue}, Row{5, 0.35, kButtonClose}}) {
        Play_Area_Demo* p = complete(r.display);
        p->set_touch_on();  // only the background's delay stands in the way now
        // The effect count runs on through the rows, so each row compares against its own starting
        // value.
        const int presses = effectCount("button_common.mp3");
        advance(r.delay - 3.0 / 60);
        tapNode(p->Complete.Complete_Continue_Button);  // lands inside the delay
        EXPECT_EQ(effectCount("button_common.mp3"), presses) << r.display;
        advance(2.0 / 60);
        // The delay is an action running on the background sprite; once it has none left, taps are
        // accepted.
        EXPECT_FALSE(p->Stage.Background_Sprite->isRunningActions()) << r.display;
        p->set_touch_on();
        // On level 5 the rate-us prompt now lies on top, so its close button is the one that can
        // be pressed.
        const int top = r.display == 5 ? kTagRateUs : kTagLevelComplete;
        tapNode(popupButton(top, r.topButton));
        EXPECT_EQ(effectCount("button_common.mp3"), presses + 1) << r.display;
        // Continue needs 1.75 s plus the fade, so 2.5 s lets level 2's scene change finish before
        // the next row starts a level.
        advance(2.5);
    }
}

TEST_F(LevelCompleteTest, ContinueFliesTheCoinsThenStartsTheNextLevel) {
    Play_Area_Demo* first = complete(7, 10);
    // The store already holds the reward here, while the play screen's label keeps the old balance
    // until the coins land.
    const int after = coins();
    const std::string before = first->Hud.Coin_Label->getString();
    tapPopupButton(kTagLevelComplete, kButtonContinue);
    EXPECT_EQ(Which_Level, 2);
    // The times given to at() count from the tap. Both coin labels switch at 1.6 s, and the check
    // one frame earlier proves they do not switch sooner.
    at(1.6 - 1.0 / 60);
    EXPECT_EQ(first->Hud.Coin_Label->getString(), before);
    at(1.6);
    EXPECT_EQ(first->Hud.Coin_Label->getString(), std::to_string(after));
    EXPECT_EQ(first->Complete.Complete_Coin_Label->getString(), std::to_string(after));
    // The scene must survive until 1.75 s, leaving 0.15 s to see the new balance. During the fade
    // play() returns null, so the new scene is looked up only after it.
    at(1.75 - 1.0 / 60);
    EXPECT_EQ(play(), first);
    at(1.75 + 1.0 / 60);
    EXPECT_EQ(play(), nullptr);  // fading to the next level
    advance(0.5);
    ASSERT_NE(play(), nullptr);
    EXPECT_NE(play(), first);
    EXPECT_EQ(play()->Hud.Level_Label->getString(), "8");
}

TEST_F(LevelCompleteTest, BonusVideoPaysOnceAndContinueSkipsTheSecondFlight) {
    paidVideo();
    Play_Area_Demo* p = complete(30, 0);
    // The level reward is already paid when the popup opens, so the video adds exactly 100: a
    // reward of 5 ends at 105 coins, and a second payment would show as 205.
    const int reward = p->Complete.Level_Reward_Coins;
    tapPopupButton(kTagLevelComplete, kButtonVideo);
    advance(0.3);
    EXPECT_EQ(hostCalls.countOf("showRewardAd"), 1);
    hostReports("rewardAdShowDone");
    hostReports("rewardAdShowDone");  // a duplicate report pays nothing more
    frames(3);
    EXPECT_TRUE(p->Complete.Video_Reward_Taken);
    EXPECT_EQ(coins(), reward + 100);
    EXPECT_EQ(p->Complete.Complete_Reward_Label->getString(), eng::format("+ %d", reward + 100));
    // With the bonus taken, the video offer disappears and the continue button moves to its new
    // height.
    EXPECT_FALSE(p->Complete.Complete_Coin_Button->isVisible());
    EXPECT_FLOAT_EQ(p->Complete.Complete_Continue_Button->getPositionY(), 348);
    advance(2);
    EXPECT_EQ(coins(), reward + 100);
    EXPECT_EQ(effectCount("Coin_Go_Effets.mp3"), 1);

    tapPopupButton(kTagLevelComplete, kButtonContinue);
    // The coins already flew after the video, so Continue skips the flight and its sound, and the
    // scene leaves after 0.25 s.
    at(0.25 - 1.0 / 60);
    EXPECT_EQ(play(), p);
    at(0.25 + 1.0 / 60);
    EXPECT_EQ(play(), nullptr);  // fading already: 0.25 s, not 1.75 s
    advance(0.5);
    EXPECT_EQ(effectCount("Coin_Go_Effets.mp3"), 1);
    EXPECT_EQ(coins(), reward + 100);
}

TEST_F(LevelCompleteTest, NoVideoReadyOpensTheVideoErrorAbove) {
    // With no video available the button opens the error popup at once and the host is never
    // asked.
    Rewards_Ads_Valable = false;
    complete(20);
    tapPopupButton(kTagLevelComplete, kButtonVideo);
    EXPECT_TRUE(open(kTagVideoError));
    EXPECT_EQ(hostCalls.countOf("showRewardAd"), 0);
    // Its okay button takes the touch, not the level-complete popup beneath.
    tapPopupButton(kTagVideoError, kButtonOkay);
    advance(0.4);
    EXPECT_FALSE(open(kTagVideoError));
    EXPECT_TRUE(open(kTagLevelComplete));
}

TEST_F(LevelCompleteTest, FailedBonusVideoClosesThePopupAndTheLevelEndsOnce) {
    paidVideo();
    Play_Area_Demo* p = complete(40, 0);
    // Read after the popup opened, so it includes the level reward; the failed video must neither
    // add to it nor take it back.
    const int paid = coins();
    tapPopupButton(kTagLevelComplete, kButtonVideo);
    advance(0.3);
    hostReports("rewardAdShowFailed", {int32_t{2}});
    advance(0.5);
    EXPECT_FALSE(open(kTagLevelComplete));
    // The pointer to the closed layer must be cleared along with the popup, since the scene itself
    // lives on.
    EXPECT_EQ(p->Complete.Complete_Layer, nullptr);
    EXPECT_EQ(coins(), paid);
    // The cleared board is still live; a later level-end test must not count the level again.
    p->Level_Complated_Popup();
    p->Create_Out_Of_Move_Popup();
    advance(1);
    EXPECT_FALSE(open(kTagLevelComplete));
    EXPECT_FALSE(open(kTagOutOfMoves));
    // The level was counted once, when the popup first opened: 1 to 2 and 40 to 41. Counting it
    // again would leave 3 and 42.
    EXPECT_EQ(store().getIntegerForKey(store_key::Count_Level), 2);
    EXPECT_EQ(store().getIntegerForKey(store_key::Display_Level), 41);
    EXPECT_EQ(coins(), paid);
}

TEST_F(LevelCompleteTest, AVideoOutcomeThePopupNoLongerWaitsForPaysNothing) {
    // The bonus video is asked for from the level-complete popup; then, before its outcome:
    struct Case {
        const char* name;
        std::function<void(Play_Area_Demo*)> meanwhile;
        bool popupStaysOpen;
    };
    const Case cases[] = {
        // The popup goes away while the video plays (as after the back key leaves the level).
        {"the popup closed first",
         [this](Play_Area_Demo* p) {
             p->Shrink_Popup(kTagLevelComplete, 0.25f);
             // Waits longer than the 0.25 s shrink, so the popup is really gone; the next case
             // reports the outcome while it is still shrinking.
             advance(0.5);
         },
         false},
        {"the popup is still shrinking", [](Play_Area_Demo* p) { p->Shrink_Popup(kTagLevelComplete, 0.25f); }, false},
        // Someone else asks meanwhile; the outcome is theirs.
        {"another request came after", [](Play_Area_Demo*) { NativeAdNetwork::RewardAdShow(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paidVideo();
        Play_Area_Demo* p = complete(40, 0);
        const int paid = coins();
        tapPopupButton(kTagLevelComplete, kButtonVideo);
        advance(0.3);
        c.meanwhile(p);
        hostReports("rewardAdShowDone");
        frames(2);
        EXPECT_FALSE(p->Complete.Video_Reward_Taken);
        advance(2);
        // Checked again after two seconds, because a reward granted by a later poll would slip
        // past the first check.
        EXPECT_FALSE(p->Complete.Video_Reward_Taken);
        EXPECT_EQ(coins(), paid);
        EXPECT_EQ(open(kTagLevelComplete), c.popupStaysOpen);
        // Only the cases that close the popup require the poll to have stopped; with the popup
        // still open, nothing is claimed about it.
        if (!c.popupStaysOpen) {
            EXPECT_FALSE(p->isScheduled("Get_Rewards_Ads")) << "the poll stops with its popup";
        }
    }
}

// A store that reports every flush, to see what the game had built when each write landed.
struct WatchedStore : eng::MemoryStore {
    std::function<void()> onFlush;
    // The base class flushes first, so the callback sees the store after the write. An empty
    // callback is skipped, which lets a test watch only the part it cares about.
    void flush() override {
        eng::MemoryStore::flush();
        if (onFlush) onFlush();
    }
};

TEST_F(LevelCompleteTest, TheThreeCountersAreWrittenBeforeThePopupIsBuilt) {
    auto watched = std::make_unique<WatchedStore>();
    // The engine takes ownership of the store; this plain pointer stays usable only while the
    // engine keeps it.
    WatchedStore* w = watched.get();
    engine.setStore(std::move(watched));
    store().setBoolForKey(store_key::isGameLaunchFirstTime, true);
    Play_Area_Demo* p = startLevel(2, 12, 5);
    std::vector<std::string> writes;
    // Attached after the level has started, so flushes made by the setup are not recorded.
    w->onFlush = [&] {
        writes.push_back(eng::format("%d/%d/%d popup=%d", store().getIntegerForKey(store_key::Count_Level), coins(),
                                     store().getIntegerForKey(store_key::Display_Level), open(kTagLevelComplete) ? 1 : 0));
    };
    p->Level_Complated_Popup();
    // The callback refers to local variables, so it is removed before they go out of scope and a
    // later flush could reach them.
    w->onFlush = nullptr;
    const int paid = 5 + p->Complete.Level_Reward_Coins;
    // A kill after any of these flushes leaves no counter behind the others for ever: all three
    // land back to back before any of the popup exists.
    ASSERT_EQ(writes.size(), 3u);
    // The order is level count, coins, displayed level. From 2/5/12 with a reward of 4 the flushes
    // read 3/5/12, 3/9/12 and 3/9/13.
    EXPECT_EQ(writes[0], eng::format("3/5/12 popup=0"));
    EXPECT_EQ(writes[1], eng::format("3/%d/12 popup=0", paid));
    EXPECT_EQ(writes[2], eng::format("3/%d/13 popup=0", paid));
}

// --- out of moves ------------------------------------------------------------------------------

struct OutOfMovesTest : OutcomeTest {
    // Uses up the moves by hand before opening the popup, so no board has to be played. Stored
    // level 2 and the displayed level differ on purpose, which shows which of them a check reads.
    Play_Area_Demo* outOfMoves(int display, int balance) {
        Play_Area_Demo* p = startLevel(2, display, balance);
        p->Level.Total_Moves = 0;
        p->Create_Out_Of_Move_Popup();
        return p;
    }
};

TEST_F(OutOfMovesTest, PayingWithCoins) {
    struct Row { int balance; bool bought; };
    // The price is 150: a balance of exactly 150 buys and ends at 0, 149 is refused and opens the
    // free-coins popup, 400 leaves 250.
    for (Row r : {Row{150, true}, Row{149, false}, Row{400, true}}) {
        Play_Area_Demo* p = outOfMoves(12, r.balance);
        EXPECT_EQ(p->Out_Of_Move.Move_Price, 150);
        tapPopupButton(kTagOutOfMoves, kButtonCoins);
        EXPECT_EQ(coins(), r.bought ? r.balance - 150 : r.balance) << r.balance;
        EXPECT_EQ(open(kTagFreeCoins), !r.bought) << r.balance;
        // Coins and moves change at the tap, before any animation; only the popup's coin label
        // waits until 1.6 s.
        EXPECT_EQ(p->Level.Total_Moves, r.bought ? 3 : 0) << r.balance;
        if (!r.bought) continue;
        EXPECT_EQ(p->Hud.Move_Label->getString(), "3");
        // The coins that fly into the pay button live in the popup, tagged 0..11.
        eng::Node* layer = p->getChildByTag(kTagOutOfMoves);
        ASSERT_NE(layer, nullptr);
        for (int tag = 0; tag < 12; ++tag) EXPECT_NE(layer->getChildByTag(tag), nullptr) << tag;
        // Touch stays off through the whole animation and returns at 2.6 s, 0.15 s after the popup
        // has gone, so no tap reaches the board in between.
        EXPECT_FALSE(p->Stage.Touch_Listener->isEnabled());
        at(1.6);
        EXPECT_EQ(p->Out_Of_Move.Out_Of_Move_Coin_Label->getString(), std::to_string(r.balance - 150));
        at(2.45 - 1.0 / 60);
        EXPECT_TRUE(open(kTagOutOfMoves));
        at(2.45 + 1.0 / 60);
        EXPECT_FALSE(open(kTagOutOfMoves));
        EXPECT_EQ(p->Out_Of_Move.Out_Of_Move_Layer, nullptr);
        at(2.6 - 1.0 / 60);
        EXPECT_FALSE(p->Stage.Touch_Listener->isEnabled());
        at(2.6 + 1.0 / 60);
        EXPECT_TRUE(p->Stage.Touch_Listener->isEnabled());
    }
}

TEST_F(OutOfMovesTest, AnalyticsCarryTheShownLevel) {
    outOfMoves(12, 0);
    // Carries the displayed level 12, not the stored level count 2.
    EXPECT_EQ(analytics().back(), "I_Quillor_OOM_12");
    EXPECT_EQ(effectCount("Level_Failed.mp3"), 1);
}

TEST_F(OutOfMovesTest, CloseRestartsTheSameLevel) {
    Play_Area_Demo* first = outOfMoves(12, 77);
    tapPopupButton(kTagOutOfMoves, kButtonClose);
    advance(1);
    ASSERT_NE(play(), nullptr);
    EXPECT_NE(play(), first);
    // Giving up costs nothing and advances nothing: both counters and the 77 coins stay, and the
    // new scene starts with moves again.
    EXPECT_EQ(store().getIntegerForKey(store_key::Count_Level), 2);
    EXPECT_EQ(store().getIntegerForKey(store_key::Display_Level), 12);
    EXPECT_EQ(coins(), 77);
    EXPECT_GT(play()->Level.Total_Moves, 0);
}

TEST_F(OutOfMovesTest, VideoGrantsThreeMovesAssignedNotAdded) {
    Rewards_Ads_Valable = true;
    hostCalls.setAnswer("showRewardAd", true);
    Play_Area_Demo* p = outOfMoves(12, 0);
    p->Level.Total_Moves = 1;  // whatever is left, the video leaves exactly three
    tapPopupButton(kTagOutOfMoves, kButtonVideo);
    advance(0.3);
    hostReports("rewardAdShowDone");
    frames(2);
    // One move was left, so adding three would give 4 here.
    EXPECT_EQ(p->Level.Total_Moves, 3);
    EXPECT_EQ(p->Hud.Move_Label->getString(), "3");
    advance(0.3);
    EXPECT_FALSE(open(kTagOutOfMoves));
    // The popup is gone within about 0.3 s, but touch stays off until roughly 2.5 s after the
    // reward, as the checks on either side show.
    advance(2.5 - 0.3);
    EXPECT_FALSE(p->Stage.Touch_Listener->isEnabled());
    advance(0.1);
    EXPECT_TRUE(p->Stage.Touch_Listener->isEnabled());
    EXPECT_EQ(coins(), 0);
}

TEST_F(OutOfMovesTest, FailedVideoClosesWithoutMoves) {
    Rewards_Ads_Valable = true;
    hostCalls.setAnswer("showRewardAd", true);
    Play_Area_Demo* p = outOfMoves(12, 0);
    tapPopupButton(kTagOutOfMoves, kButtonVideo);
    advance(0.3);
    hostReports("rewardAdShowFailed", {int32_t{2}});
    advance(0.4);
    EXPECT_FALSE(open(kTagOutOfMoves));
    // A failed video closes the popup and grants nothing, so the board stays at zero moves.
    EXPECT_EQ(p->Level.Total_Moves, 0);
}
