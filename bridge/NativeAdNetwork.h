// NativeAdNetwork: the native half of the ad mediation. Keeps the stored network order of each
// kind of ad (banner, interstitial, rewarded video), asks the host's networks in that order,
// settles the host's reports, and forwards analytics events. A process-wide layer singleton,
// never added to a scene. Depends on NativeBridge, the engine and host/host.h.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"

// Network sequences, filled once when the singleton starts.
extern std::vector<std::string> BannerAd;
extern std::vector<std::string> FullAd;
extern std::vector<std::string> RewardAd;
// The network code (1 or 2) the host last reported as loaded; for the log only.
extern int Check_Which_Ads_Banner_Globle;
extern int Check_Which_Ads_Interstitial_Globle;

// A stored network list longer than this is cut there (the rest is logged and ignored): the
// host may write any count.
inline constexpr int kMaxAdNetworks = 16;

// Reward_Ad_Status values.
inline constexpr int kRewardNone = 0;
inline constexpr int kRewardWatched = 1;
inline constexpr int kRewardNotCompleted = 2;

class NativeAdNetwork : public eng::Layer {
public:
    static NativeAdNetwork* getInstance();  // created (and started) on first use
    bool init() override;
    std::string className() const override { return "NativeAdNetwork"; }

    // --- operations the screens call -------------------------------------------------------
    static void AllLoadAd();            // host "initInterstitial"
    static void AndroidBannerAdLoad();  // host "initBanner"
    static void AndroidRewardAdLoad();  // host "initReward"
    static bool IsAdmobBannerAdsVisible();  // host "Is_Banner_Visible"; absent: not visible
    static void AllShowBannerAd();      // a banner request from the head of the list
    static void FullAdShow();           // an interstitial request
    // A rewarded-video request. The caller then polls Reward_Ad_Status every frame: 1 grant,
    // 2 failed, 0 keep waiting. Reward_Request_Id tells the caller which request it owns.
    static void RewardAdShow();
    // The asking screen went away: a late outcome of the pending request pays nobody.
    static void RewardAdCancel();
    static void addAnalyticsData1(std::string text);
    static void resetViewScale();
    static void Dummy_Activity_Call();

    // --- the host's reports (run on the main thread) ---------------------------------------
    void BannerAdGetSequence();  // also the host's bannerAdNotShow: try the next banner entry
    void FullAdClose();
    void rewardAdWatchComplate();
    void rewardAdNotComplate();

    // --- internal steps (public for tests) -------------------------------------------------
    void BennerAdSetSequence();
    void FullAdSetSequence();
    void RewardAdSetSequence();
    void BannerAdsShow();
    void FullAdGetSequence();
    bool DisplayAdmobFullAd();    // true when the host showed it
    void RewardAdGetSequence();
    bool DisplayAdmobRewardAd();  // true when the host showed it

    int64_t Last_Full_Ad_Close_Time = 0;
    uint64_t Banner_Ad_Index = 0;
    uint64_t Reward_Ad_Index = 0;
    uint64_t Full_Ad_Index = 0;
    int64_t Last_Full_Ad_Display_Time = 0;
    int32_t Reward_Ad_Status = kRewardNone;
    // Counts rewarded-video requests; an outcome settles only the pending one, once.
    uint64_t Reward_Request_Id = 0;
    bool Reward_Request_Pending = false;

    // Ends the singleton (the simulator's restart and tests; the game itself never does).
    static void destroyInstance();
    // The wall clock in seconds (time(nullptr) unless replaced; the simulator uses virtual time).
    static void setWallClock(std::function<int64_t()> clock);
    static int64_t wallClockSeconds();

protected:
    NativeAdNetwork() = default;
    ~NativeAdNetwork() override;
};

// The analytics event name for a caller's text: optional "Test_", the store prefix ("I_" off
// the Android host, "AS_" for the second store, else "PS_"), then the text.
std::string Analytics_Event_Name(const std::string& text, bool android, bool amazon, bool test);

// Loads one stored network sequence (count key, entry format, defaults) into `list`, writing
// the defaults when the count is below 1. Returns the list.
std::vector<std::string> Load_Ad_Sequence(const std::string& countKey, const char* entryFormat,
                                          const std::vector<std::string>& defaults);

// Clears the ad globals above (process end).
void resetAdGlobals();
