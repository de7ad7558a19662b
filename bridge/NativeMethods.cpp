// The exported native methods of AppActivity (sound switches, review and share done) and of
// VireoActivity (ad outcomes and reports), applied to NativeBridge and NativeAdNetwork.
#include "bridge/NativeMethods.h"

#include "app/globals.h"
#include "app/store_keys.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"
#include "engine/engine.h"

namespace {

using Args = std::vector<host::Value>;

// Both readers rely on the method's signature: a missing argument makes at() throw, and an
// argument of another type makes std::get throw.
bool argBool(const Args& a) { return std::get<bool>(a.at(0)); }
int argInt(const Args& a) { return std::get<int32_t>(a.at(0)); }

void logCheckWhich(int& global, const char* name, int network) {
    // Values other than 1 and 2 leave the global as it was. The log prints the global, not the
    // argument: with 2 held, a call with 5 logs 2.
    if (network == 1 || network == 2) global = network;
    eng::log("%s=======%d", name, global);
}

}  // namespace

std::vector<host::NativeMethod> Native_Method_Table() {
    std::vector<host::NativeMethod> t;
    // Fills the entry's run slot and leaves the last one null, for methods that return nothing. A
    // method that returns a value is pushed directly with the two the other way round.
    auto add = [&t](const char* cls, const char* name, const char* sig, std::function<void(const Args&)> run) {
        t.push_back({cls, name, sig, std::move(run), nullptr});
    };

    add("AppActivity", "soundOn", "()V", [](const Args&) {
        // SoundOn is static and does not create the bridge itself, so this call makes sure it
        // exists.
        NativeBridge::getInstance();
        NativeBridge::SoundOn();
    });
    add("AppActivity", "soundOff", "()V", [](const Args&) {
        NativeBridge::getInstance();
        NativeBridge::SoundOff();
    });
    add("AppActivity", "IsReviewDone", "(Z)V", [](const Args& a) {
        NativeBridge::getInstance();
        // Goes through the bridge's setter, so the answer is flushed to the store before the
        // handler returns.
        NativeBridge::SetUserDefaultBool(store_key::Is_Review_Done, argBool(a));
    });
    // Changes no game state beyond creating the bridge if there is none yet.
    add("AppActivity", "shareComplate", "()V", [](const Args&) { NativeBridge::getInstance(); });

    add("VireoActivity", "bannerAdNotShow", "()V", [](const Args&) {
        NativeAdNetwork* ad = NativeAdNetwork::getInstance();
        // Without a banner request under way there is no network to move on from.
        if (ad->Banner_Ad_Index == 0) {
            eng::log("bannerAdNotShow without a banner request ignored");
            return;
        }
        ad->BannerAdGetSequence();
    });
    add("VireoActivity", "openadCloseAnroid", "()V", [](const Args&) {
        eng::log("openadCloseAnroid==");
        NativeAdNetwork::AllShowBannerAd();
    });
    add("VireoActivity", "bannerAdScaleGet", "(I)V", [](const Args& a) {
        NativeAdNetwork::getInstance();
        int kind = argInt(a);
        // The argument only decides whether the stored scale is logged; nothing is written for any
        // value.
        if (kind == 1 || kind == 2)
            eng::log("Cur View Scale %f", static_cast<double>(NativeBridge::GetUserDefaultFloat(store_key::AdScale)));
    });
    add("VireoActivity", "bannerAdScaleFaild", "()V", [](const Args&) {
        NativeAdNetwork::getInstance();
        // The reset runs only when the scale changes, so a repeated report does nothing. A key
        // never written reads 0.0, which differs from 1.0, so the first report on a new store does
        // write and reset.
        if (NativeBridge::GetUserDefaultFloat(store_key::AdScale) != 1.0f) {
            // Stored before the view reset, so that code reading AdScale from then on finds 1.0.
            NativeBridge::SetUserDefaultFloat(store_key::AdScale, 1.0f);
            NativeAdNetwork::resetViewScale();
        }
    });
    add("VireoActivity", "fulladClose", "()V", [](const Args&) { NativeAdNetwork::getInstance()->FullAdClose(); });
    add("VireoActivity", "rewardAdShowDone", "()V",
        [](const Args&) { NativeAdNetwork::getInstance()->rewardAdWatchComplate(); });
    add("VireoActivity", "rewardAdShowFailed", "(I)V", [](const Args& a) {
        NativeAdNetwork* ad = NativeAdNetwork::getInstance();
        eng::log("Reward Not Completed");
        // Every failure is logged, but only code 2 is passed on to the ad object.
        if (argInt(a) == 2) ad->rewardAdNotComplate();
    });
    add("VireoActivity", "ISRewardAdsAvalable", "(Z)V", [](const Args& a) {
        NativeAdNetwork::getInstance();
        // Kept in memory only, unlike the review flag: it is not written to the store, so a new
        // run depends on a new report.
        Rewards_Ads_Valable = argBool(a);
        eng::log("Rewards_Ads_Valable=======%d", Rewards_Ads_Valable ? 1 : 0);
    });
    add("VireoActivity", "ISWhichAdsBannerLoaded", "(I)V", [](const Args& a) {
        NativeAdNetwork::getInstance();
        // Shares its filter with the interstitial report below; each has its own global, so one
        // never overwrites the other.
        logCheckWhich(Check_Which_Ads_Banner_Globle, "Check_Which_Ads_Banner_Globle", argInt(a));
    });
    add("VireoActivity", "ISWhichAdsInterstitialLoaded", "(I)V", [](const Args& a) {
        NativeAdNetwork::getInstance();
        logCheckWhich(Check_Which_Ads_Interstitial_Globle, "Check_Which_Ads_Interstitial_Globle", argInt(a));
    });
    // Answered on the caller's thread: it returns a value and touches no game state.
    t.push_back({"VireoActivity", "applovinIdSet", "()Ljava/lang/String;", nullptr,
                 [] { return host::Value(std::string()); }});
    return t;
}

// The handlers capture nothing and look up their singletons when called, so the table can be
// installed before those exist and stays valid after NativeBridge::destroyInstance.
void Install_Native_Methods() { host::setNativeMethods(Native_Method_Table()); }
