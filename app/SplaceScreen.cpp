// Splash screen and the first-launch defaults.
#include "app/SplaceScreen.h"

#include "app/globals.h"
#include "app/screen_support.h"
#include "app/store_keys.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"
#include "engine/engine.h"
#include "screens/Main_Screen.h"

// Holds the launch picture on screen while the stored settings are prepared, then hands over to
// the home screen. Creating the scene runs init, which loads the launch data at once and leaves a
// one-shot timer to make the switch. The sound and vibration globals take their stored values
// here, so code that runs earlier sees only their initial ones.
eng::Scene* SplaceScreen::createScene() { return Create_Screen_Scene<SplaceScreen>(); }

SplaceScreen* SplaceScreen::create() { return Create_Layer<SplaceScreen>(); }

bool SplaceScreen::init() {
    if (!eng::Layer::init()) return false;
    Background = eng::Sprite::create("LaunchScreenBackground.png");
    Background->setPosition(viewPoint(320, 568));
    Background->setScale(1.1f);
    // Must follow setScale: it only ever enlarges, so 1.1 acts as the minimum, while the reverse
    // order would overwrite a larger scale with 1.1.
    Cover_Visible_Area(Background);
    addChild(Background);
    Load_Launch_Data();
    scheduleOnce([this] { gotoHome(); }, 4.5f, "gotoHome");
    return true;
}

void SplaceScreen::Load_Launch_Data() {
    if (!NativeBridge::GetUserDefaultBool(store_key::isGameLaunchFirstTime)) {
        // Same keys and values as ever, but the marker goes last: a kill part-way through
        // leaves the marker unset and the defaults are written again on the next launch.
        NativeBridge::SetUserDefaultBool(store_key::Is_Review_Done, false);
        NativeBridge::SetUserDefaultBool(store_key::FirstTimeRateUs, false);
        NativeBridge::SetUserDefaultBool(store_key::isMUSIC, true);
        NativeBridge::SetUserDefaultBool(store_key::isSFX, true);
        NativeBridge::SetUserDefaultBool(store_key::isVIBRATE, true);
        NativeBridge::SetUserDefaultInt(store_key::Count_Level, 1);
        NativeBridge::SetUserDefaultInt(store_key::Display_Level, 1);
        NativeBridge::SetUserDefaultInt(store_key::Coin_Count, 0);
        NativeBridge::SetUserDefaultInt(store_key::Check_Theam, 1);
        NativeBridge::SetUserDefaultBool(store_key::Is_Demo_Game, true);
        NativeBridge::SetUserDefaultBool(store_key::isGameLaunchFirstTime, true);
    }
    // Read back on every launch, not just the first, so a returning player's choices replace the
    // initial true of the globals.
    MUSIC = NativeBridge::GetUserDefaultBool(store_key::isMUSIC);
    SFX = NativeBridge::GetUserDefaultBool(store_key::isSFX);
    VIBRATE = NativeBridge::GetUserDefaultBool(store_key::isVIBRATE);
    eng::audio().playBackgroundMusic("main_bg.mp3", true);
    // The loop starts silent whatever MUSIC says, and nothing in this class raises the volume.
    eng::audio().setBackgroundMusicVolume(0);
}

void SplaceScreen::gotoHome() {
    NativeAdNetwork::getInstance()->Reward_Ad_Status = kRewardNone;
    NativeAdNetwork::AllShowBannerAd();
    if (flgAmazon) NativeAdNetwork::Dummy_Activity_Call();
    eng::director().replaceScene(Main_Screen::createScene(), 0.5f);
}
