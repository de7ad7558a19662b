// NativeAdNetwork: start-up defaults and stored orders, the banner, interstitial and
// rewarded-video requests walked through their order, the host's reports (also repeated or out
// of order), and analytics event names.
#include "app/store_keys.h"
#include "tests/bridge_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// The network object reads its settings from the store when it is first asked for after a start.
// Tests therefore fill the store first, then call ad() or make a request, and use End_Game_Process
// to get a fresh read within one test.
class AdNetworkTest : public BridgeFixture {
protected:
    // Writes the count and then one key per entry, numbered from 0: {"UNITY"} stores a count of 1
    // and entry 0. Entries left by a longer earlier list are not removed; the count puts them out
    // of reach.
    void storeOrder(const std::string& countKey, const char* format, const std::vector<std::string>& entries) {
        store().setIntegerForKey(countKey, static_cast<int>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) store().setStringForKey(eng::format(format, static_cast<int>(i)), entries[i]);
    }
    NativeAdNetwork* ad() { return NativeAdNetwork::getInstance(); }
};

TEST_F(AdNetworkTest, EmptyStoreGetsTheDefaultOrdersWritten) {
    // The call matters for its side effect: creating the object fills in the missing settings.
    ad();
    EXPECT_EQ(store().getIntegerForKey(store_key::SECOND_AFTER_AD), 5);
    EXPECT_EQ(SECOND_AFTER_AD, 5);
    EXPECT_EQ(store().getIntegerForKey(store_key::BannerAdUserDefalt), 1);
    EXPECT_EQ(store().getStringForKey("bannerAd_0"), "ADMOB");
    // The count is 1, so no second banner entry may be written.
    EXPECT_FALSE(store().hasKey("bannerAd_1"));
    EXPECT_EQ(store().getIntegerForKey(store_key::FullAdUserDefalt), 2);
    EXPECT_EQ(store().getStringForKey("FullAd_0"), "ADMOB");
    EXPECT_EQ(store().getStringForKey("FullAd_1"), "UNITY");
    EXPECT_EQ(store().getIntegerForKey(store_key::RewardAdUserDefalt), 2);
    EXPECT_EQ(store().getStringForKey("RewardAd_0"), "ADMOB");
    EXPECT_EQ(store().getStringForKey("RewardAd_1"), "UNITY");
    EXPECT_EQ(BannerAd, (Calls{"ADMOB"}));
    EXPECT_EQ(FullAd, (Calls{"ADMOB", "UNITY"}));
    EXPECT_EQ(RewardAd, (Calls{"ADMOB", "UNITY"}));
    // The close time starts one interval (5) in the past, as if the last interstitial had closed
    // just long enough ago.
    EXPECT_EQ(ad()->Last_Full_Ad_Close_Time, clock - 5);
    EXPECT_EQ(ad()->Reward_Ad_Status, kRewardNone);
}

// The boundary is 1: 0 and -3 become 5, while 1 and 30 stay. The corrected value must reach both
// the global and the store.
TEST_F(AdNetworkTest, IntervalSettingBelowOneIsReplacedByFive) {
    struct Case { int stored; int expected; };
    for (Case c : {Case{0, 5}, Case{-3, 5}, Case{1, 1}, Case{30, 30}}) {
        // Ends the previous case's game so that ad() reads the value stored next instead of
        // keeping the old one.
        End_Game_Process();
        store().setIntegerForKey(store_key::SECOND_AFTER_AD, c.stored);
        ad();
        EXPECT_EQ(SECOND_AFTER_AD, c.expected) << c.stored;
        EXPECT_EQ(store().getIntegerForKey(store_key::SECOND_AFTER_AD), c.expected) << c.stored;
    }
}

// Names are not normalised: lower case and a trailing space come through as stored. A count that
// is too large limits the list that is read, but the stored count is left alone.
TEST_F(AdNetworkTest, StoredOrderIsKeptExactlyAndCapped) {
    storeOrder(store_key::FullAdUserDefalt, store_key::FullAd_N, {"UNITY", "admob", "ADMOB "});
    store().setIntegerForKey(store_key::RewardAdUserDefalt, 100000);  // a host may write any count
    // Only entry 3 exists, which shows that gaps keep their position: entry 0 reads as empty text
    // and entry 3 does not move up.
    store().setStringForKey("RewardAd_3", "UNITY");
    ad();
    EXPECT_EQ(FullAd, (Calls{"UNITY", "admob", "ADMOB "}));
    ASSERT_EQ(RewardAd.size(), static_cast<size_t>(kMaxAdNetworks));
    EXPECT_EQ(RewardAd[0], "");  // a missing entry reads as empty text
    EXPECT_EQ(RewardAd[3], "UNITY");
    EXPECT_EQ(store().getIntegerForKey(store_key::RewardAdUserDefalt), 100000);  // the host's value is not rewritten
}

// The walk goes on to the next entry only when ADMOB refuses or is absent. Asking UNITY ends it,
// and so does an unknown name, even with ADMOB still behind it. A repeated name is asked again.
TEST_F(AdNetworkTest, InterstitialFollowsTheOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> order;
        bool admobShows;
        bool admobMissing;
        Calls expected;
    };
    const Case cases[] = {
        {"ADMOB shows", {"ADMOB", "UNITY"}, true, false, {"showInterstitial"}},
        {"ADMOB refuses", {"ADMOB", "UNITY"}, false, false, {"showInterstitial", "ShowFullUnityAds"}},
        {"ADMOB absent", {"ADMOB", "UNITY"}, true, true, {"showInterstitial", "ShowFullUnityAds"}},
        {"UNITY first", {"UNITY", "ADMOB"}, true, false, {"ShowFullUnityAds"}},
        {"only ADMOB, refused", {"ADMOB"}, false, false, {"showInterstitial"}},
        {"unknown name ends it", {"OTHER", "ADMOB"}, true, false, {}},
        {"ADMOB twice, both refuse", {"ADMOB", "ADMOB", "UNITY"}, false, false,
         {"showInterstitial", "showInterstitial", "ShowFullUnityAds"}},
    };
    // The store and the scripted answers carry over between cases, so each case sets the order,
    // the answer and the missing flag anew, even when the flag is false.
    for (const Case& c : cases) {
        End_Game_Process();
        scripted.clearCalls();
        storeOrder(store_key::FullAdUserDefalt, store_key::FullAd_N, c.order);
        scripted.setAnswer("showInterstitial", c.admobShows);
        // An absent method is still recorded as a call, which is why the "ADMOB absent" case
        // expects showInterstitial although its answer is set to true.
        scripted.setMissing("showInterstitial", c.admobMissing);
        NativeAdNetwork::FullAdShow();
        EXPECT_EQ(calls(), c.expected) << c.name;
    }
}

TEST_F(AdNetworkTest, OrderRewrittenByTheHostTakesEffectAtTheNextStart) {
    // Reads the default order, ADMOB then UNITY, before the store is changed. The first request
    // below still walks that order; the list {"UNITY"} is used only after the process has ended.
    ad();
    storeOrder(store_key::FullAdUserDefalt, store_key::FullAd_N, {"UNITY"});
    NativeAdNetwork::FullAdShow();
    EXPECT_EQ(calls(), (Calls{"showInterstitial", "ShowFullUnityAds"}));  // still the order read at start
    End_Game_Process();
    scripted.clearCalls();
    NativeAdNetwork::FullAdShow();
    EXPECT_EQ(calls(), (Calls{"ShowFullUnityAds"}));
}

// Both requests come at the same clock value, well inside the 5-second interval, and both must
// still reach the host.
TEST_F(AdNetworkTest, InterstitialsAreNeverRefusedOnTime) {
    NativeAdNetwork::FullAdShow();
    NativeAdNetwork::FullAdShow();
    EXPECT_EQ(scripted.countOf("showInterstitial"), 2);
    EXPECT_EQ(ad()->Last_Full_Ad_Display_Time, clock);
    // Moving the clock separates the close from the request, so the checks show that the close
    // report updates the display time as well as the close time.
    clock += 7;
    callback("fulladClose");
    EXPECT_EQ(ad()->Last_Full_Ad_Close_Time, clock);
    EXPECT_EQ(ad()->Last_Full_Ad_Display_Time, clock);
}

// The status fails at once only when the order runs out after a refusal. Once UNITY has been asked
// the request stays open and the status remains kRewardNone until a report comes. An unknown name
// also leaves it there, with no call made.
TEST_F(AdNetworkTest, RewardedVideoFollowsTheOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> order;
        bool admobShows;
        Calls expected;
        int status;  // right after the request
    };
    const Case cases[] = {
        {"ADMOB shows and waits", {"ADMOB", "UNITY"}, true, {"showRewardAd"}, kRewardNone},
        {"ADMOB refuses, UNITY asked", {"ADMOB", "UNITY"}, false, {"showRewardAd", "ShowrewardUnityAds"}, kRewardNone},
        {"only ADMOB refuses: failed at once", {"ADMOB"}, false, {"showRewardAd"}, kRewardNotCompleted},
        {"unknown name leaves the status", {"VIDEO"}, true, {}, kRewardNone},
    };
    for (const Case& c : cases) {
        End_Game_Process();
        scripted.clearCalls();
        storeOrder(store_key::RewardAdUserDefalt, store_key::RewardAd_N, c.order);
        scripted.setAnswer("showRewardAd", c.admobShows);
        NativeAdNetwork::RewardAdShow();
        EXPECT_EQ(calls(), c.expected) << c.name;
        EXPECT_EQ(ad()->Reward_Ad_Status, c.status) << c.name;
    }
}

// ADMOB has no answer set here and so refuses each time. With the list filled to its limit, the
// counts show that each entry is asked exactly once, and the rewarded request ends as not
// completed because nobody is left to ask.
TEST_F(AdNetworkTest, LongRunOfRefusalsEndsWithoutDeepRecursion) {
    std::vector<std::string> order(kMaxAdNetworks, "ADMOB");
    storeOrder(store_key::RewardAdUserDefalt, store_key::RewardAd_N, order);
    storeOrder(store_key::FullAdUserDefalt, store_key::FullAd_N, order);
    NativeAdNetwork::RewardAdShow();
    NativeAdNetwork::FullAdShow();
    EXPECT_EQ(scripted.countOf("showRewardAd"), kMaxAdNetworks);
    EXPECT_EQ(scripted.countOf("showInterstitial"), kMaxAdNetworks);
    EXPECT_EQ(ad()->Reward_Ad_Status, kRewardNotCompleted);
}

// A report of watched, or a failure with code 2, settles the request, and whatever follows is
// ignored. Code 1 settles nothing, so a later watched report still counts.
TEST_F(AdNetworkTest, OnlyTheFirstOutcomeOfAPendingRequestCounts) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> reports;  // callback, int argument (-1: none)
        int status;
    };
    const Case cases[] = {
        {"watched", {{"rewardAdShowDone", -1}}, kRewardWatched},
        {"not completed", {{"rewardAdShowFailed", 2}}, kRewardNotCompleted},
        {"code 1 changes nothing", {{"rewardAdShowFailed", 1}}, kRewardNone},
        {"code 1 then watched", {{"rewardAdShowFailed", 1}, {"rewardAdShowDone", -1}}, kRewardWatched},
        {"watched then failed", {{"rewardAdShowDone", -1}, {"rewardAdShowFailed", 2}}, kRewardWatched},
        {"failed then watched", {{"rewardAdShowFailed", 2}, {"rewardAdShowDone", -1}}, kRewardNotCompleted},
        {"watched twice", {{"rewardAdShowDone", -1}, {"rewardAdShowDone", -1}}, kRewardWatched},
    };
    for (const Case& c : cases) {
        End_Game_Process();
        NativeAdNetwork::setWallClock([this] { return clock; });
        // ADMOB accepts, so the request is still pending when the reports arrive. A refusal would
        // move on to UNITY instead.
        scripted.setAnswer("showRewardAd", true);
        NativeAdNetwork::RewardAdShow();
        for (const auto& [name, arg] : c.reports) {
            // -1 is only the table's mark for a report without arguments and is not sent to the
            // callback.
            if (arg < 0) callback(name);
            else callback(name, {int32_t{arg}});
        }
        EXPECT_EQ(ad()->Reward_Ad_Status, c.status) << c.name;
    }
}

TEST_F(AdNetworkTest, OutcomeWithoutARequestOrAfterCancelPaysNothing) {
    // No request has been made yet, so this report has nothing to settle and must not grant a
    // reward.
    callback("rewardAdShowDone");
    EXPECT_EQ(ad()->Reward_Ad_Status, kRewardNone);

    scripted.setAnswer("showRewardAd", true);
    NativeAdNetwork::RewardAdShow();
    uint64_t first = ad()->Reward_Request_Id;
    // Cancelling closes the request, so the watched report that arrives afterwards is dropped.
    // Without this a late report could pay a popup that is gone.
    NativeAdNetwork::RewardAdCancel();  // the asking popup closed
    callback("rewardAdShowDone");
    EXPECT_EQ(ad()->Reward_Ad_Status, kRewardNone);

    NativeAdNetwork::RewardAdShow();
    // The id grows by one per request; the cancel in between does not use one up.
    EXPECT_EQ(ad()->Reward_Request_Id, first + 1);
    callback("rewardAdShowDone");
    EXPECT_EQ(ad()->Reward_Ad_Status, kRewardWatched);
    // The outcome stays until the next request, for a screen that polls late.
    engine->director().stepFrame();
    EXPECT_EQ(ad()->Reward_Ad_Status, kRewardWatched);
}

// Unlike the interstitial, a refused banner does not move on by itself: the next entry is tried
// only when the host calls bannerAdNotShow. The connection is asked for first, and an offline
// answer ends the request there.
TEST_F(AdNetworkTest, BannerRequestNeedsTheConnectionAndMovesOnWhenTheHostSays) {
    storeOrder(store_key::BannerAdUserDefalt, store_key::bannerAd_N, {"ADMOB", "UNITY", "OTHER"});
    NativeAdNetwork::AllShowBannerAd();
    EXPECT_EQ(calls(), (Calls{"internetConnected"}));  // offline: the list is not touched

    scripted.clearCalls();
    scripted.setAnswer("internetConnected", true);
    scripted.setAnswer("ShowBannerAdShow", false);
    NativeAdNetwork::AllShowBannerAd();
    EXPECT_EQ(calls(), (Calls{"internetConnected", "ShowBannerAdShow"}));  // a refusal waits for the host
    // The three reports add just one call, the one to UNITY: OTHER is an unknown name and calls
    // nothing, and after it the list is used up. The index ends at 3, the length of the list.
    callback("bannerAdNotShow");
    callback("bannerAdNotShow");
    callback("bannerAdNotShow");  // past the end: nothing
    EXPECT_EQ(calls(), (Calls{"internetConnected", "ShowBannerAdShow", "showUnityBannerAd"}));
    EXPECT_EQ(ad()->Banner_Ad_Index, 3u);

    scripted.clearCalls();
    // The index stood at the end of the list, so asking ADMOB again shows that this callback
    // starts over and does not continue.
    callback("openadCloseAnroid");  // a new request from the head
    EXPECT_EQ(calls(), (Calls{"internetConnected", "ShowBannerAdShow"}));
}

TEST_F(AdNetworkTest, BannerRefusalBeforeAnyRequestIsIgnored) {
    // The connection is set to available so that being offline cannot be the reason for the
    // silence. The report is dropped before the connection is even asked for.
    scripted.setAnswer("internetConnected", true);
    callback("bannerAdNotShow");
    EXPECT_TRUE(calls().empty());
}

// The cases depend on their order: values other than 1 and 2 are ignored, so 3 and 0 both expect
// the 2 left by the case before them.
TEST_F(AdNetworkTest, HostReportsOfLoadedNetworksAndReadiness) {
    struct Case { const char* name; int value; int expected; };
    for (Case c : {Case{"one", 1, 1}, Case{"two", 2, 2}, Case{"three ignored", 3, 2}, Case{"zero ignored", 0, 2}}) {
        callback("ISWhichAdsBannerLoaded", {int32_t{c.value}});
        callback("ISWhichAdsInterstitialLoaded", {int32_t{c.value}});
        EXPECT_EQ(Check_Which_Ads_Banner_Globle, c.expected) << c.name;
        EXPECT_EQ(Check_Which_Ads_Interstitial_Globle, c.expected) << c.name;
    }
    callback("ISRewardAdsAvalable", {true});
    EXPECT_TRUE(Rewards_Ads_Valable);
    // The second report shows that readiness can also be withdrawn and does not stay true once
    // set.
    callback("ISRewardAdsAvalable", {false});
    EXPECT_FALSE(Rewards_Ads_Valable);
}

// With a stored scale of 1.0 the report starts no action. With 0.8 it writes 1.0 back, flushes the
// store and starts one action on the running scene.
TEST_F(AdNetworkTest, ScaleFailureRestoresTheStoredScaleOnlyWhenItDiffers) {
    eng::Scene* scene = eng::Scene::create();
    // The scaling action runs on the current scene, so one must be running before the callback
    // arrives.
    engine->director().runWithScene(scene);
    store().setFloatForKey(store_key::AdScale, 1.0f);
    callback("bannerAdScaleFaild");
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
    // Taken before the change, so the later check compares against a known count and needs no
    // exact number of flushes.
    int flushes = store().flushCount();
    store().setFloatForKey(store_key::AdScale, 0.8f);
    callback("bannerAdScaleFaild");
    EXPECT_EQ(store().getFloatForKey(store_key::AdScale), 1.0f);
    EXPECT_GT(store().flushCount(), flushes);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 1);  // scaling back to the stored 1.0
    // Four frames are enough for the action to finish. The scale is checked only after that, when
    // the scene has settled.
    for (int i = 0; i < 4; ++i) engine->director().stepFrame();
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(scene->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 1.0f);
}

// The platform picks the prefix first: off Android it is I_ even with the Amazon flag on. On
// Android the flag chooses AS_ over PS_. Test mode puts Test_ in front of that, giving for example
// Test_AS_Quillor_LC_12.
TEST_F(AdNetworkTest, AnalyticsEventNames) {
    struct Case { bool android, amazon, test; const char* expected; };
    const Case cases[] = {
        {true, false, false, "PS_Quillor_LC_12"},
        {true, true, false, "AS_Quillor_LC_12"},
        {false, true, false, "I_Quillor_LC_12"},
        {true, false, true, "Test_PS_Quillor_LC_12"},
        {true, true, true, "Test_AS_Quillor_LC_12"},
    };
    for (const Case& c : cases) {
        scripted.clearCalls();
        // These are globals, not fields of the network object, so each case sets all three and
        // needs no restart in between.
        isAndroid = c.android;
        flgAmazon = c.amazon;
        Is_Test_Analytics = c.test;
        NativeAdNetwork::addAnalyticsData1("Quillor_LC_12");
        auto recorded = scripted.calls();
        // This check must stop the test when it fails, because the lines below index the first
        // recorded call.
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].signature, "(Ljava/lang/String;)V");
        EXPECT_EQ(std::get<std::string>(recorded[0].args.at(0)), c.expected);
    }
}

}  // namespace
