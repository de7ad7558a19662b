// NativeAdNetwork: start-up (interval setting, the three stored network sequences), the banner,
// interstitial and rewarded-video requests walked through their sequence, the host's outcome
// reports, the view scale and analytics events. Lists are walked with loops and capped in
// length, since the host may rewrite the stored order with any count.
#include "bridge/NativeAdNetwork.h"

#include <ctime>

#include "app/globals.h"
#include "app/store_keys.h"
#include "bridge/NativeBridge.h"
#include "engine/engine.h"
#include "host/host.h"

// The three lists are process-wide rather than members, so they outlive the singleton; each new
// instance assigns them again from the store in init(). Position is priority: a request starts at
// entry 0 and moves towards the end.
std::vector<std::string> BannerAd;
std::vector<std::string> FullAd;
std::vector<std::string> RewardAd;
int Check_Which_Ads_Banner_Globle = 0;
int Check_Which_Ads_Interstitial_Globle = 0;

namespace {

// Null until the first getInstance() and again after destroyInstance().
NativeAdNetwork* g_network = nullptr;
// Empty means the system clock. It is kept apart from the singleton, so a replaced clock stays in
// force when the instance is destroyed and made again.
std::function<int64_t()> g_clock;

const std::string kAdmob = "ADMOB";
const std::string kUnity = "UNITY";

}  // namespace

// Touches neither the singleton nor the stored sequences. Until the lists are loaded again, a
// banner or interstitial request finds nothing to ask, and a rewarded request settles at once as
// not completed.
void resetAdGlobals() {
    BannerAd.clear();
    FullAd.clear();
    RewardAd.clear();
    Check_Which_Ads_Banner_Globle = 0;
    Check_Which_Ads_Interstitial_Globle = 0;
}

void NativeAdNetwork::setWallClock(std::function<int64_t()> clock) { g_clock = std::move(clock); }

int64_t NativeAdNetwork::wallClockSeconds() {
    return g_clock ? g_clock() : static_cast<int64_t>(std::time(nullptr));
}

NativeAdNetwork* NativeAdNetwork::getInstance() {
    if (!g_network) {
        // The pointer is set before init() runs, so a nested getInstance() during start-up gets
        // this same object instead of building another.
        g_network = new NativeAdNetwork();
        g_network->init();
    }
    return g_network;
}

void NativeAdNetwork::destroyInstance() {
    if (g_network) g_network->release();
    g_network = nullptr;
}

NativeAdNetwork::~NativeAdNetwork() = default;

// A count below 1 means no usable list is stored: the defaults are returned and also written out.
// With {ADMOB, UNITY} that stores count 2 and entries 0 and 1, so a later start takes the reading
// path below.
std::vector<std::string> Load_Ad_Sequence(const std::string& countKey, const char* entryFormat,
                                          const std::vector<std::string>& defaults) {
    std::vector<std::string> list;
    if (NativeBridge::GetUserDefaultInt(countKey) < 1) {
        list = defaults;
        NativeBridge::SetUserDefaultInt(countKey, static_cast<int>(list.size()));
        // The count is read back from the store, and the list size is a second bound, so the index
        // stays inside the list whatever the store returns.
        for (int i = 0; i < NativeBridge::GetUserDefaultInt(countKey) && i < static_cast<int>(list.size()); ++i)
            NativeBridge::SetUserDefaultString(eng::format(entryFormat, i), list[static_cast<size_t>(i)]);
        return list;
    }
    for (int i = 0; i < NativeBridge::GetUserDefaultInt(countKey); ++i) {
        // A stored count of 20 gives entries 0 to 15 and one log line; a count of exactly 16 ends
        // the loop before this test and logs nothing.
        if (i == kMaxAdNetworks) {
            eng::log("%s = %d: only the first %d entries are used", countKey.c_str(),
                     NativeBridge::GetUserDefaultInt(countKey), kMaxAdNetworks);
            break;
        }
        // Names are taken as stored, with no check here; an unknown one is dealt with when a
        // request reaches it.
        list.push_back(NativeBridge::GetUserDefaultString(eng::format(entryFormat, i)));
    }
    return list;
}

bool NativeAdNetwork::init() {
    if (!eng::Layer::init()) return false;
    int interval = NativeBridge::GetUserDefaultInt(store_key::SECOND_AFTER_AD);
    // An interval of zero or less is replaced by 5 seconds and stored, so the next start reads a
    // valid value.
    if (interval < 1) {
        SECOND_AFTER_AD = 5;
        NativeBridge::SetUserDefaultInt(store_key::SECOND_AFTER_AD, SECOND_AFTER_AD);
    } else {
        SECOND_AFTER_AD = interval;
    }
    BennerAdSetSequence();
    FullAdSetSequence();
    RewardAdSetSequence();
    // Needs SECOND_AFTER_AD settled above. Dating the last close back by the interval makes it
    // count as already elapsed: clock 1000 and interval 5 give 995.
    Last_Full_Ad_Close_Time = wallClockSeconds() - SECOND_AFTER_AD;
    return true;
}

void NativeAdNetwork::BennerAdSetSequence() {
    BannerAd = Load_Ad_Sequence(store_key::BannerAdUserDefalt, store_key::bannerAd_N, {kAdmob});
}

void NativeAdNetwork::FullAdSetSequence() {
    FullAd = Load_Ad_Sequence(store_key::FullAdUserDefalt, store_key::FullAd_N, {kAdmob, kUnity});
}

void NativeAdNetwork::RewardAdSetSequence() {
    RewardAd = Load_Ad_Sequence(store_key::RewardAdUserDefalt, store_key::RewardAd_N, {kAdmob, kUnity});
}

// --- host preloads and queries ----------------------------------------------------------------

void NativeAdNetwork::AllLoadAd() {
    // Called for its side effect: the singleton exists and its sequences are loaded before the
    // host is asked for anything. The other static calls below do the same.
    getInstance();
    host::callVoid(host::kAppActivity, "initInterstitial", "()V");
}

void NativeAdNetwork::AndroidBannerAdLoad() {
    getInstance();
    host::callVoid(host::kAppActivity, "initBanner", "()V");
}

void NativeAdNetwork::AndroidRewardAdLoad() {
    getInstance();
    host::callVoid(host::kAppActivity, "initReward", "()V");
}

bool NativeAdNetwork::IsAdmobBannerAdsVisible() {
    getInstance();
    return host::callBool(host::kAppActivity, "Is_Banner_Visible", "()Z");
}

void NativeAdNetwork::Dummy_Activity_Call() {
    getInstance();
    host::callVoid(host::kAppActivity, "Dummy_Activity_Call", "()V");
}

// --- banner -----------------------------------------------------------------------------------

void NativeAdNetwork::AllShowBannerAd() { getInstance()->BannerAdsShow(); }

void NativeAdNetwork::BannerAdsShow() {
    if (!NativeBridge::InternetConnected()) return;
    eng::log("Hello_Internet");
    Banner_Ad_Index = 0;
    BannerAdGetSequence();
}

// Asks one entry per call, unlike the two loops further down, because a refusal arrives later as a
// separate call. With {ADMOB, UNITY} the first call asks ADMOB, the call after a refusal asks
// UNITY, and a third returns at once.
void NativeAdNetwork::BannerAdGetSequence() {
    if (Banner_Ad_Index >= BannerAd.size()) return;
    ++Banner_Ad_Index;
    for (size_t i = 0; i < BannerAd.size(); ++i) eng::log("BannerAd[%zu] = %s", i, BannerAd[i].c_str());
    eng::log("Banner_Ad_Index = %llu", static_cast<unsigned long long>(Banner_Ad_Index));
    // The index has already moved on, so that the next call continues with the following entry;
    // the current one is therefore at index - 1.
    const std::string& entry = BannerAd[Banner_Ad_Index - 1];
    if (entry == kAdmob) {
        // A refusal does not move on here: the host reports it through bannerAdNotShow.
        bool started = host::callBool(host::kAppActivity, "ShowBannerAdShow", "()Z");
        eng::log(started ? "Admob Banner Ad Start" : "Admob Banner Ad Not Start");
    } else if (entry == kUnity) {
        eng::log("DisplayUnityBennerAd Show");
        host::callVoid(host::kAppActivity, "showUnityBannerAd", "()V");
    } else {
        eng::log("No Benner Ad Display This Time");
    }
}

// --- interstitial -----------------------------------------------------------------------------

void NativeAdNetwork::FullAdShow() {
    NativeAdNetwork* ad = getInstance();
    // Logged before the display time is renewed, so this is the previous display time minus the
    // last close; the same line further down gives the seconds since that close.
    eng::log("Full Ad Time Diffrent : %ld", static_cast<long>(ad->Last_Full_Ad_Display_Time - ad->Last_Full_Ad_Close_Time));
    eng::log("SECOND_AFTER_AD : %d", SECOND_AFTER_AD);
    ad->Last_Full_Ad_Display_Time = wallClockSeconds();
    eng::log("FullAdDisplayTime____ : %ld", static_cast<long>(ad->Last_Full_Ad_Display_Time));
    eng::log("Full Ad Time Diffrent : %ld", static_cast<long>(ad->Last_Full_Ad_Display_Time - ad->Last_Full_Ad_Close_Time));
    // Interstitials are not spaced out: the figures above are for the log only.
    ad->Full_Ad_Index = 0;
    ad->FullAdGetSequence();
}

// The host answers an ADMOB request immediately, so a refusal can be followed by the next network
// within this loop. Running off the end simply shows nothing.
void NativeAdNetwork::FullAdGetSequence() {
    while (Full_Ad_Index < FullAd.size()) {
        const std::string& entry = FullAd[Full_Ad_Index++];
        if (entry == kAdmob) {
            if (DisplayAdmobFullAd()) return;
            continue;  // refused or not callable: the next network
        }
        if (entry == kUnity) {
            eng::log("Display Unity FullAd");
            // This call returns no answer, so the walk ends here as if the ad had been accepted.
            host::callVoid(host::kAppActivity, "ShowFullUnityAds", "()V");
        }
        return;
    }
}

bool NativeAdNetwork::DisplayAdmobFullAd() {
    return host::callBool(host::kAppActivity, "showInterstitial", "()Z");
}

void NativeAdNetwork::FullAdClose() {
    Last_Full_Ad_Display_Time = wallClockSeconds();
    // Both times get the same moment, so the first difference logged by the next request is 0.
    Last_Full_Ad_Close_Time = Last_Full_Ad_Display_Time;
}

// --- rewarded video ---------------------------------------------------------------------------

void NativeAdNetwork::RewardAdShow() {
    NativeAdNetwork* ad = getInstance();
    // All of this state must be set before the walk starts: if every network refuses, the walk
    // settles the request before it returns, and setting the status or the pending flag afterwards
    // would wipe out that result.
    ad->Reward_Ad_Status = kRewardNone;
    ad->Reward_Ad_Index = 0;
    ++ad->Reward_Request_Id;
    ad->Reward_Request_Pending = true;
    ad->RewardAdGetSequence();
}

// The status and the id stay as they are; clearing the pending flag alone is enough for both
// outcome handlers to ignore a late report.
void NativeAdNetwork::RewardAdCancel() { getInstance()->Reward_Request_Pending = false; }

void NativeAdNetwork::RewardAdGetSequence() {
    while (true) {
        if (Reward_Ad_Index >= RewardAd.size()) {
            // The list is used up or empty, so no host report will follow. Settling here lets the
            // polling caller see 2 instead of waiting on 0.
            rewardAdNotComplate();
            return;
        }
        const std::string& entry = RewardAd[Reward_Ad_Index++];
        if (entry == kAdmob) {
            if (DisplayAdmobRewardAd()) return;  // the host reports the outcome
            continue;
        }
        if (entry == kUnity) host::callVoid(host::kAppActivity, "ShowrewardUnityAds", "()V");
        // An unknown network name ends the request with the status left as it is.
        return;
    }
}

bool NativeAdNetwork::DisplayAdmobRewardAd() {
    bool shown = host::callBool(host::kAppActivity, "showRewardAd", "()Z");
    eng::log(shown ? "Admob Reward Ad Start" : "Admob Reward Ad Not Start");
    return shown;
}

// Only the first outcome of a pending request counts: a repeated or late report (the asking
// screen gone, or no request made) must not pay a reward again.
void NativeAdNetwork::rewardAdWatchComplate() {
    eng::log("rewardAdWatchComplate");
    if (!Reward_Request_Pending) {
        eng::log("rewarded outcome without a pending request ignored");
        return;
    }
    Reward_Request_Pending = false;
    Reward_Ad_Status = kRewardWatched;
}

// Reached from the host and from the end of the walk above. If a watched report came first, the
// pending flag is already down and the status stays 1.
void NativeAdNetwork::rewardAdNotComplate() {
    eng::log("RewardAdNotComplate");
    if (!Reward_Request_Pending) {
        eng::log("rewarded outcome without a pending request ignored");
        return;
    }
    Reward_Request_Pending = false;
    Reward_Ad_Status = kRewardNotCompleted;
}

// --- view scale and analytics -----------------------------------------------------------------

void NativeAdNetwork::resetViewScale() {
    getInstance();
    eng::Scene* scene = eng::director().getRunningScene();
    if (!scene) return;  // mid-transition: the next scene starts unscaled anyway
    // The scale is read from the store on each call, so a changed value takes effect the next time
    // this runs.
    scene->runAction(eng::scaleTo(0.05f, 1.0f, NativeBridge::GetUserDefaultFloat(store_key::AdScale)));
}

std::string Analytics_Event_Name(const std::string& text, bool android, bool amazon, bool test) {
    // The android flag is tested first, so amazon has no effect when it is false. For the text
    // "Play" with all three flags true the result is "Test_AS_Play"; with all three false it is
    // "I_Play".
    std::string prefix = !android ? "I_" : amazon ? "AS_" : "PS_";
    return (test ? "Test_" : "") + prefix + text;
}

void NativeAdNetwork::addAnalyticsData1(std::string text) {
    getInstance();
    std::string name = Analytics_Event_Name(text, isAndroid, flgAmazon, Is_Test_Analytics);
    eng::log("str_Test==%s", name.c_str());
    host::callVoid(host::kAppActivity, "addAnalyticsData1", "(Ljava/lang/String;)V", {name});
}
