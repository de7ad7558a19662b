// Every key the game keeps in the persistent store, declared once so that a misspelt key fails to
// compile instead of reading 0. The texts are the saved games' own and never change; each
// constant is named exactly as its key. Depends on nothing.
#pragma once

namespace store_key {

inline constexpr char isGameLaunchFirstTime[] = "isGameLaunchFirstTime";  // the first-launch defaults are written
inline constexpr char Count_Level[] = "Count_Level";      // the level data and geometry to play
inline constexpr char Display_Level[] = "Display_Level";  // the level number shown
inline constexpr char Coin_Count[] = "Coin_Count";        // the coin balance
inline constexpr char isMUSIC[] = "isMUSIC";
inline constexpr char isSFX[] = "isSFX";
inline constexpr char isVIBRATE[] = "isVIBRATE";
inline constexpr char FirstTimeRateUs[] = "FirstTimeRateUs";  // the rate-us prompt was answered
inline constexpr char Is_Review_Done[] = "Is_Review_Done";
inline constexpr char Check_Theam[] = "Check_Theam";
inline constexpr char Is_Demo_Game[] = "Is_Demo_Game";
inline constexpr char Count_Bg[] = "Count_Bg";            // the play background counter
inline constexpr char AdScale[] = "AdScale";              // scale of the banner view
inline constexpr char SECOND_AFTER_AD[] = "SECOND_AFTER_AD";
// The ad networks' order: a count and a printf format of the i-th entry (from 0), per kind.
inline constexpr char BannerAdUserDefalt[] = "BannerAdUserDefalt";
inline constexpr char bannerAd_N[] = "bannerAd_%d";
inline constexpr char FullAdUserDefalt[] = "FullAdUserDefalt";
inline constexpr char FullAd_N[] = "FullAd_%d";
inline constexpr char RewardAdUserDefalt[] = "RewardAdUserDefalt";
inline constexpr char RewardAd_N[] = "RewardAd_%d";

}  // namespace store_key
