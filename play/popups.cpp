// The play scene's small popups (free coins, video error, rate us, settings), the touch dispatch
// that offers a touch to the topmost open popup only, the rewarded-video poll and the back key.
// Depends on the play scene, outcome_rules, NativeBridge, NativeAdNetwork, the effects helper,
// and the home and shop screens it leads to.
#include "app/globals.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"
#include "play/Play_Area_Demo.h"
#include "play/outcome_rules.h"
#include "screens/Main_Screen.h"
#include "screens/Shop_Screen.h"

namespace {
constexpr eng::Color4B kCoinOutline{0, 1, 65, 255};
const char* musicPicture(bool on) { return on ? "PA_Setting_Music_On.png" : "PA_Setting_Music_Off.png"; }
const char* sfxPicture(bool on) { return on ? "PA_Setting_Sfx_On.png" : "PA_Setting_Sfx_Off.png"; }
const char* vibratePicture(bool on) { return on ? "PA_Setting_Vibrate_On.png" : "PA_Setting_Vibrate_Off.png"; }
}  // namespace

// --- free coins --------------------------------------------------------------------------------

void Play_Area_Demo::Create_Free_Coin() {
    eng::Layer* opened = Open_Popup_Layer(outcome::kTagFreeCoins, outcome::kZFreeCoins);
    if (!opened) return;  // open already: its fields stay as they are
    Free_Coin_Layer = opened;
    eng::Layer* layer = Free_Coin_Layer;
    Free_Coin_Reward = outcome::kFreeCoinReward;
    Free_Coin_Dimmer = Add_Dimmer(layer);
    Free_Coin_Panel = Add_Popup_Sprite(layer, "PA_Video_Popup.png", 320, 568, outcome::kPanel);
    Free_Coin_Amount_Label = Make_Label(eng::format("%d", Free_Coin_Reward), 45);
    Free_Coin_Amount_Label->enableOutline(kCoinOutline, 3);
    Free_Coin_Amount_Label->setPosition(Design_Point(359, 541));
    layer->addChild(Free_Coin_Amount_Label);
    Free_Coin_Video_Button = Add_Popup_Sprite(layer, "PA_Video_Btn.png", 320, 391, outcome::kButtonVideo);
    Free_Coin_Close_Button = Add_Popup_Sprite(layer, "PA_Popup_Common_Close.png", 554, 818, outcome::kButtonClose);
    Free_Coin_Coin_Icon = Add_Coin_Counter(layer, 521, 1084, NativeBridge::GetUserDefaultInt("Coin_Count"), 30, 3, false,
                                           &Free_Coin_Coin_Label);

    Fade_Scale_In(Free_Coin_Panel);
    Pop_In(Free_Coin_Amount_Label, 0.3f);
    Pop_In(Free_Coin_Video_Button, 0.35f);
    Pop_In(Free_Coin_Close_Button, 0.4f);
    Pop_In(Free_Coin_Coin_Icon, 0.25f);
    set_touch_off(0.45f);
    eng::audio().playEffect("Popup_Open.mp3");
}

bool Play_Area_Demo::Free_Coin_Touch(eng::Vec2 p) {
    if (Button_Hit(Free_Coin_Video_Button, p)) {
        Press_Button(Free_Coin_Video_Button);
        Ask_Reward_Video(outcome::kTagFreeCoins);
        return true;
    }
    if (Button_Hit(Free_Coin_Close_Button, p)) {
        GameHelper::Tap_sound();
        Close_Popup(outcome::kTagFreeCoins, outcome::kCloseSmall.shrink, outcome::kCloseSmall.fade);
        return true;
    }
    return false;
}

void Play_Area_Demo::Free_Coin_Video_Paid() {
    eng::audio().playEffect("Popup_Close.mp3");
    Shrink_Popup(outcome::kTagFreeCoins, 0.25f, 2.1f);
    NativeBridge::AddUserDefaultInt("Coin_Count", Free_Coin_Reward);
    Diamond_Effets();
    set_touch_off(2.6f);
}

// --- video error ----------------------------------------------------------------------------------

void Play_Area_Demo::Create_Video_Error() {
    eng::Layer* opened = Open_Popup_Layer(outcome::kTagVideoError, outcome::kZVideoError);
    if (!opened) return;  // open already: its fields stay as they are
    Video_Error_Layer = opened;
    Video_Error_Dimmer = Add_Dimmer(Video_Error_Layer);
    Video_Error_Panel = Add_Popup_Sprite(Video_Error_Layer, "Level_VE_Popup.png", 320, 568, outcome::kPanel);
    Video_Error_Okay_Button = Add_Popup_Sprite(Video_Error_Layer, "Level_VE_Okay.png", 320, 315, outcome::kButtonOkay);
    Fade_Scale_In(Video_Error_Panel);
    Pop_In(Video_Error_Okay_Button, 0.25f);
    set_touch_off(0.35f);
    eng::audio().playEffect("Popup_Open.mp3");
}

bool Play_Area_Demo::Video_Error_Touch(eng::Vec2 p) {
    if (!Button_Hit(Video_Error_Okay_Button, p)) return false;
    GameHelper::Tap_sound();
    Close_Popup(outcome::kTagVideoError, outcome::kCloseSmall.shrink, outcome::kCloseSmall.fade);
    return true;
}

// --- rate us ---------------------------------------------------------------------------------------

void Play_Area_Demo::Create_Rate_Us() {
    eng::Layer* opened = Open_Popup_Layer(outcome::kTagRateUs, outcome::kZRateUs);
    if (!opened) return;  // open already: its fields stay as they are
    Rate_Us_Layer = opened;
    Rate_Us_Dimmer = Add_Dimmer(Rate_Us_Layer);
    Rate_Us_Panel = Add_Popup_Sprite(Rate_Us_Layer, "PA_RateUs_Popup.png", 320, 568, outcome::kPanel);
    Rate_Us_Close_Button = Add_Popup_Sprite(Rate_Us_Layer, "PA_Popup_Common_Close.png", 554, 836, outcome::kButtonClose);
    Rate_Us_Rate_Button = Add_Popup_Sprite(Rate_Us_Layer, "PA_RateUs_Btn.png", 320, 368, outcome::kButtonRate);
    Pop_In(Rate_Us_Panel, 0.2f);
    Pop_In(Rate_Us_Close_Button, 0.25f);
    Pop_In(Rate_Us_Rate_Button, 0.3f);
    set_touch_off(0.4f);
    eng::audio().playEffect("Popup_Open.mp3");
}

void Play_Area_Demo::Open_Store_Page() {
    const std::string url = appStorePageURL();
    if (!eng::device().openURL(url)) eng::log("Store page could not be opened: %s", url.c_str());
}

bool Play_Area_Demo::Rate_Us_Touch(eng::Vec2 p) {
    if (Button_Hit(Rate_Us_Rate_Button, p)) {
        Press_Button(Rate_Us_Rate_Button);
        // Stored first: the answer counts even when the store page cannot be opened.
        NativeBridge::SetUserDefaultBool("FirstTimeRateUs", true);
        eng::audio().playEffect("Popup_Close.mp3");
        Open_Store_Page();
        return true;
    }
    if (Button_Hit(Rate_Us_Close_Button, p)) {
        Press_Button(Rate_Us_Close_Button);
        Close_Popup(outcome::kTagRateUs, outcome::kCloseRateUs.shrink, outcome::kCloseRateUs.fade);
        return true;
    }
    return false;
}

// --- settings ----------------------------------------------------------------------------------------

void Play_Area_Demo::Setting_Panel() {
    eng::Layer* opened = Open_Popup_Layer(outcome::kTagSettings, outcome::kZSettings);
    if (!opened) return;  // open already: its fields stay as they are
    Setting_Layer = opened;
    eng::Layer* layer = Setting_Layer;
    Setting_Dimmer = Add_Dimmer(layer);
    Setting_Panel_Sprite = Add_Popup_Sprite(layer, "PA_Setting_Popup.png", 320, 568, outcome::kPanel);
    Setting_Close_Button = Add_Popup_Sprite(layer, "PA_Popup_Common_Close.png", 556, 887, outcome::kButtonClose);
    Setting_Music_Button = Add_Popup_Sprite(layer, musicPicture(MUSIC), 142, 708, outcome::kButtonMusic);
    Setting_Sfx_Button = Add_Popup_Sprite(layer, sfxPicture(SFX), 328, 708, outcome::kButtonSfx);
    Setting_Vibrate_Button = Add_Popup_Sprite(layer, vibratePicture(VIBRATE), 511, 708, outcome::kButtonVibrate);
    Setting_Store_Button = Add_Popup_Sprite(layer, "PA_Setting_Btn_Store.png", 320, 563, outcome::kButtonStore);
    Setting_Rate_Button = Add_Popup_Sprite(layer, "PA_Setting_Btn_rate_Us.png", 320, 434, outcome::kButtonRate);
    Setting_Home_Button = Add_Popup_Sprite(layer, "PA_Setting_Btn_Home.png", 320, 306, outcome::kButtonHome);
    Pop_In(Setting_Panel_Sprite, 0.2f);
    Pop_In(Setting_Close_Button, 0.25f);
    Pop_In(Setting_Music_Button, 0.4f);
    Pop_In(Setting_Sfx_Button, 0.35f);
    Pop_In(Setting_Vibrate_Button, 0.45f);
    Pop_In(Setting_Store_Button, 0.5f);
    Pop_In(Setting_Rate_Button, 0.55f);
    Pop_In(Setting_Home_Button, 0.6f);
    set_touch_off(0.7f);
    eng::audio().playEffect("Popup_Open.mp3");
}

bool Play_Area_Demo::Setting_Touch(eng::Vec2 p) {
    if (Button_Hit(Setting_Close_Button, p)) {
        GameHelper::Tap_sound();
        Close_Popup(outcome::kTagSettings, outcome::kCloseSmall.shrink, outcome::kCloseSmall.fade);
        return true;
    }
    if (Button_Hit(Setting_Music_Button, p)) {
        GameHelper::Tap_sound();
        MUSIC = !MUSIC;
        Setting_Music_Button->setTexture(musicPicture(MUSIC));
        eng::audio().setBackgroundMusicVolume(MUSIC ? kMusicVolumeOn : 0.0f);
        NativeBridge::SetUserDefaultBool("isMUSIC", MUSIC);
        return true;
    }
    if (Button_Hit(Setting_Sfx_Button, p)) {
        // Effects always play; the volume is the switch. Turning them on sounds the tap.
        if (!SFX) GameHelper::Tap_sound();
        SFX = !SFX;
        Setting_Sfx_Button->setTexture(sfxPicture(SFX));
        eng::audio().setEffectsVolume(SFX ? kEffectsVolumeOn : kEffectsVolumeOff);
        NativeBridge::SetUserDefaultBool("isSFX", SFX);
        return true;
    }
    if (Button_Hit(Setting_Vibrate_Button, p)) {
        GameHelper::Tap_sound();
        VIBRATE = !VIBRATE;
        Setting_Vibrate_Button->setTexture(vibratePicture(VIBRATE));
        NativeBridge::SetUserDefaultBool("isVIBRATE", VIBRATE);
        return true;
    }
    if (Button_Hit(Setting_Store_Button, p)) {
        GameHelper::Scale_in_out_once(Setting_Store_Button);
        if (!Is_Popup_Open(outcome::kTagShop)) Open_Shop();
        return true;
    }
    if (Button_Hit(Setting_Rate_Button, p)) {
        Press_Button(Setting_Rate_Button);
        Open_Store_Page();
        return true;
    }
    if (Button_Hit(Setting_Home_Button, p)) {
        Press_Button(Setting_Home_Button);
        Go_Home(0.2f);
        set_touch_off(0.2f);
        return true;
    }
    return false;
}

void Play_Area_Demo::Open_Shop() {
    if (Shop_Screen* shop = Shop_Screen::create()) addChild(shop, outcome::kZShop, outcome::kTagShop);
}

void Play_Area_Demo::Go_Home(float delay) {
    stopAllActions();
    runAction(eng::sequence({eng::delay(delay), eng::callFunc([] {
        eng::director().replaceScene(Main_Screen::createScene(), 0.2f, eng::Color3B{0, 0, 0});
    })}));
}

// --- touch dispatch ------------------------------------------------------------------------------------

void Play_Area_Demo::onTouchesBegan(const std::vector<eng::Touch>& touches) {
    if (touches.empty()) return;
    const eng::Vec2 world = touches.front().getLocation();
    // The level-complete flow and the set-up use the background's actions as a timer.
    if (Background_Sprite && Background_Sprite->isRunningActions()) return;
    if (Is_Popup_Open(outcome::kTagShop)) return;  // the shop handles its own touches

    const int top = outcome::firstOpen(outcome::kTouchOrder, [this](int tag) { return Is_Popup_Open(tag); });
    if (top != 0) {
        const eng::Vec2 p = getChildByTag(top)->convertToNodeSpace(world);
        switch (top) {
        case outcome::kTagVideoError: Video_Error_Touch(p); break;
        case outcome::kTagFreeCoins: Free_Coin_Touch(p); break;
        case outcome::kTagOutOfMoves: Out_Of_Move_Touch(p); break;
        case outcome::kTagRateUs: Rate_Us_Touch(p); break;
        case outcome::kTagLevelComplete: Complete_Touch(p); break;
        case outcome::kTagSettings: Setting_Touch(p); break;
        default: break;
        }
        return;  // nothing below an open popup is reached
    }
    Booster_Touch(world);
}

// --- rewarded-video poll -------------------------------------------------------------------------------

void Play_Area_Demo::Get_Rewards_Ads() {
    NativeAdNetwork* ads = NativeAdNetwork::getInstance();
    const int asker = Reward_Asker_Tag;
    // An outcome counts only for the request this scene made, and only while its popup is open.
    const bool ours = ads->Reward_Request_Id == Reward_Asker_Request;
    const outcome::VideoPoll step = outcome::videoPoll(ours ? ads->Reward_Ad_Status : 0, asker != 0 && Is_Popup_Live(asker) && ours);
    if (step == outcome::VideoPoll::Wait) return;
    if (step == outcome::VideoPoll::Drop) {
        Drop_Reward_Request();
        return;
    }
    unschedule("Get_Rewards_Ads");
    Reward_Asker_Tag = 0;
    Reward_Asker_Request = 0;
    if (step == outcome::VideoPoll::Pay) {
        switch (asker) {
        case outcome::kTagLevelComplete: Complete_Video_Paid(); break;
        case outcome::kTagFreeCoins: Free_Coin_Video_Paid(); break;
        case outcome::kTagOutOfMoves: Out_Of_Move_Video_Paid(); break;
        default: break;
        }
        return;
    }
    // Not completed: the popup that offered the video closes without a reward.
    eng::audio().playEffect("Popup_Close.mp3");
    Shrink_Popup(asker, 0.25f);
    set_touch_off(0.25f);
}

// --- back key ----------------------------------------------------------------------------------------------

void Play_Area_Demo::onKeyReleased(eng::KeyCode key) {
    if (key != eng::KeyCode::Back) return;
    const outcome::BackKeyStep step = outcome::backKeyStep([this](int tag) { return Is_Popup_Open(tag); });
    if (Key_Listener) Key_Listener->setEnabled(false);
    scheduleOnce([this] { enableKeypad(); }, step.keypadPause, "enableKeypad");
    switch (step.action) {
    case outcome::BackKey::CloseShop:
        Check_Shop_Open = true;
        if (eng::Node* shop = getChildByTag(outcome::kTagShop)) shop->removeFromParent();
        break;
    case outcome::BackKey::ClosePopup:
        Close_Popup(step.tag, step.close.shrink, step.close.fade);
        break;
    case outcome::BackKey::LeaveLevel:
        Go_Home(step.close.shrink);
        break;
    }
}
