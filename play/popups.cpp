// The play scene's small popups (free coins, video error, rate us, settings), the touch dispatch
// that offers a touch to the topmost open popup only, the rewarded-video poll and the back key.
// Depends on the play scene, outcome_rules, NativeBridge, NativeAdNetwork, the effects helper,
// and the home and shop screens it leads to.
#include "app/globals.h"
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"
#include "play/Play_Area_Demo.h"
#include "play/outcome_rules.h"
#include "screens/Main_Screen.h"
#include "screens/Shop_Screen.h"

namespace {
namespace S = popup_layout::settings;
// The On and Off pieces of a switch share one design point, so a toggle needs to swap just the
// picture and not move the button.
const char* musicPicture(bool on) { return (on ? S::kMusicOn : S::kMusicOff).picture; }
const char* sfxPicture(bool on) { return (on ? S::kSfxOn : S::kSfxOff).picture; }
const char* vibratePicture(bool on) { return (on ? S::kVibrateOn : S::kVibrateOff).picture; }
}  // namespace

// --- free coins --------------------------------------------------------------------------------

void Play_Area_Demo::Create_Free_Coin() {
    eng::Layer* opened = Open_Popup_Layer(kTagFreeCoins, outcome::kZFreeCoins);
    if (!opened) return;  // open already: its fields stay as they are
    Free_Coin.Free_Coin_Layer = opened;
    eng::Layer* layer = Free_Coin.Free_Coin_Layer;
    // The amount is kept in the struct, so the label shown now and the sum added in
    // Free_Coin_Video_Paid come from the same value.
    Free_Coin.Free_Coin_Reward = outcome::kFreeCoinReward;
    // Added first so that it lies under the pieces that follow; they are added at the same z.
    Free_Coin.Free_Coin_Dimmer = Add_Dimmer(layer);
    namespace L = popup_layout::free_coins;
    Free_Coin.Free_Coin_Panel = Add_Popup_Sprite(layer, L::kPanel, kTagPopupPanel);
    Free_Coin.Free_Coin_Amount_Label = Make_Label(eng::format("%d", Free_Coin.Free_Coin_Reward), L::kAmountText);
    Free_Coin.Free_Coin_Amount_Label->setPosition(Design_Point(L::kAmountText.x, L::kAmountText.y));
    layer->addChild(Free_Coin.Free_Coin_Amount_Label);
    Free_Coin.Free_Coin_Video_Button = Add_Popup_Sprite(layer, L::kVideoButton, kButtonVideo);
    Free_Coin.Free_Coin_Close_Button = Add_Popup_Sprite(layer, L::kClose, kButtonClose);
    // The balance is read once, at opening. Passing false leaves the label at full scale however
    // wide the number gets.
    Free_Coin.Free_Coin_Coin_Icon = Add_Coin_Counter(layer, Design_Point(L::kCoinCounter.x, L::kCoinCounter.y),
                                                     NativeBridge::GetUserDefaultInt(store_key::Coin_Count), L::kCoinText, false,
                                                     &Free_Coin.Free_Coin_Coin_Label);

    // Over out of moves, one close button shows: the one that closes the popup on top.
    if (Out_Of_Move.Out_Of_Move_Close_Button) Out_Of_Move.Out_Of_Move_Close_Button->setVisible(false);

    // The panel fades and grows for 0.3 s while the rest pop in one after another: the coin icon
    // at 0.25 s, the amount at 0.3, the video button at 0.35 and the close button at 0.4.
    Fade_Scale_In(Free_Coin.Free_Coin_Panel);
    Pop_In(Free_Coin.Free_Coin_Amount_Label, 0.3f);
    Pop_In(Free_Coin.Free_Coin_Video_Button, 0.35f);
    Pop_In(Free_Coin.Free_Coin_Close_Button, 0.4f);
    Pop_In(Free_Coin.Free_Coin_Coin_Icon, 0.25f);
    set_touch_off(0.45f);
    eng::audio().playEffect("Popup_Open.mp3");
}

// Takes a point in the popup layer's space. The result says whether a button took the touch, but
// onTouchesBegan does not use it: a miss still goes no further down.
bool Play_Area_Demo::Free_Coin_Touch(eng::Vec2 p) {
    if (Button_Hit(Free_Coin.Free_Coin_Video_Button, p)) {
        Press_Button(Free_Coin.Free_Coin_Video_Button);
        // The popup stays open while the video is pending, because the poll pays only a popup that
        // is still live. Get_Rewards_Ads closes it when the outcome arrives.
        Ask_Reward_Video(kTagFreeCoins);
        return true;
    }
    if (Button_Hit(Free_Coin.Free_Coin_Close_Button, p)) {
        GameHelper::Tap_sound();
        Close_Popup(kTagFreeCoins, outcome::kCloseSmall.shrink, outcome::kCloseSmall.fade);
        return true;
    }
    return false;
}

// Reached from Get_Rewards_Ads when the video is to be paid. By then the asker has been cleared,
// so closing the popup here does not cancel a request.
void Play_Area_Demo::Free_Coin_Video_Paid() {
    eng::audio().playEffect("Popup_Close.mp3");
    // The wait of 2.1 s keeps the popup in view during the effect, yet it is marked as closing at
    // once, so it cannot be paid a second time.
    Shrink_Popup(kTagFreeCoins, 0.25f, 2.1f);
    // The coins are stored before the effect starts, so the payment does not depend on the
    // animation finishing.
    NativeBridge::AddUserDefaultInt(store_key::Coin_Count, Free_Coin.Free_Coin_Reward);
    Diamond_Effets();
    // Outlasts the popup: 2.1 s of waiting and 0.25 s of shrinking make 2.35, so touches return
    // about a quarter of a second after it has gone.
    set_touch_off(2.6f);
}

// --- video error ----------------------------------------------------------------------------------

void Play_Area_Demo::Create_Video_Error() {
    // Ask_Reward_Video opens this when no video is available. The popup that asked is not closed,
    // so the player returns to it afterwards.
    eng::Layer* opened = Open_Popup_Layer(kTagVideoError, outcome::kZVideoError);
    if (!opened) return;  // open already: its fields stay as they are
    Video_Error.Video_Error_Layer = opened;
    Video_Error.Video_Error_Dimmer = Add_Dimmer(Video_Error.Video_Error_Layer);
    Video_Error.Video_Error_Panel = Add_Popup_Sprite(Video_Error.Video_Error_Layer, popup_layout::video_error::kPanel, kTagPopupPanel);
    Video_Error.Video_Error_Okay_Button = Add_Popup_Sprite(Video_Error.Video_Error_Layer, popup_layout::video_error::kOkay, kButtonOkay);
    Fade_Scale_In(Video_Error.Video_Error_Panel);
    Pop_In(Video_Error.Video_Error_Okay_Button, 0.25f);
    // Matches the end of the button's entrance: a delay of 0.25 s and 0.1 s of growth.
    set_touch_off(0.35f);
    eng::audio().playEffect("Popup_Open.mp3");
}

// Okay is the one way out by touch; a tap on the panel or the dimmer leaves the popup open.
bool Play_Area_Demo::Video_Error_Touch(eng::Vec2 p) {
    if (!Button_Hit(Video_Error.Video_Error_Okay_Button, p)) return false;
    GameHelper::Tap_sound();
    Close_Popup(kTagVideoError, outcome::kCloseSmall.shrink, outcome::kCloseSmall.fade);
    return true;
}

// --- rate us ---------------------------------------------------------------------------------------

void Play_Area_Demo::Create_Rate_Us() {
    eng::Layer* opened = Open_Popup_Layer(kTagRateUs, outcome::kZRateUs);
    if (!opened) return;  // open already: its fields stay as they are
    Rate_Us.Rate_Us_Layer = opened;
    Rate_Us.Rate_Us_Dimmer = Add_Dimmer(Rate_Us.Rate_Us_Layer);
    Rate_Us.Rate_Us_Panel = Add_Popup_Sprite(Rate_Us.Rate_Us_Layer, popup_layout::rate_us::kPanel, kTagPopupPanel);
    Rate_Us.Rate_Us_Close_Button = Add_Popup_Sprite(Rate_Us.Rate_Us_Layer, popup_layout::rate_us::kClose, kButtonClose);
    Rate_Us.Rate_Us_Rate_Button = Add_Popup_Sprite(Rate_Us.Rate_Us_Layer, popup_layout::rate_us::kRate, kButtonRate);
    // The panel pops in like its buttons instead of fading, and starts first so that they do not
    // appear over an empty place.
    Pop_In(Rate_Us.Rate_Us_Panel, 0.2f);
    Pop_In(Rate_Us.Rate_Us_Close_Button, 0.25f);
    Pop_In(Rate_Us.Rate_Us_Rate_Button, 0.3f);
    // The last button starts at 0.3 s and grows for 0.1, so touches come back as it reaches full
    // size.
    set_touch_off(0.4f);
    eng::audio().playEffect("Popup_Open.mp3");
}

// Used by both the rate us popup and the settings. When the page cannot be opened, a log line is
// the sole trace; the caller is not told.
void Play_Area_Demo::Open_Store_Page() {
    const std::string url = appStorePageURL();
    if (!eng::device().openURL(url)) eng::log("Store page could not be opened: %s", url.c_str());
}

// A tap on the rate button stores the answer and opens the page; a tap on the close button stores
// nothing.
bool Play_Area_Demo::Rate_Us_Touch(eng::Vec2 p) {
    if (Button_Hit(Rate_Us.Rate_Us_Rate_Button, p)) {
        Press_Button(Rate_Us.Rate_Us_Rate_Button);
        // Stored first: the answer counts even when the store page cannot be opened.
        NativeBridge::SetUserDefaultBool(store_key::FirstTimeRateUs, true);
        eng::audio().playEffect("Popup_Close.mp3");
        Open_Store_Page();
        return true;
    }
    if (Button_Hit(Rate_Us.Rate_Us_Close_Button, p)) {
        Press_Button(Rate_Us.Rate_Us_Close_Button);
        Close_Popup(kTagRateUs, outcome::kCloseRateUs.shrink, outcome::kCloseRateUs.fade);
        return true;
    }
    return false;
}

// --- settings ----------------------------------------------------------------------------------------

void Play_Area_Demo::Setting_Panel() {
    eng::Layer* opened = Open_Popup_Layer(kTagSettings, outcome::kZSettings);
    if (!opened) return;  // open already: its fields stay as they are
    Setting.Setting_Layer = opened;
    eng::Layer* layer = Setting.Setting_Layer;
    Setting.Setting_Dimmer = Add_Dimmer(layer);
    namespace L = popup_layout::settings;
    Setting.Setting_Panel_Sprite = Add_Popup_Sprite(layer, L::kPanel, kTagPopupPanel);
    Setting.Setting_Close_Button = Add_Popup_Sprite(layer, L::kClose, kButtonClose);
    // The opening pictures come from the same globals that Setting_Touch flips, so a reopened
    // popup shows the current state of the three switches.
    Setting.Setting_Music_Button = Add_Popup_Sprite(layer, MUSIC ? L::kMusicOn : L::kMusicOff, kButtonMusic);
    Setting.Setting_Sfx_Button = Add_Popup_Sprite(layer, SFX ? L::kSfxOn : L::kSfxOff, kButtonSfx);
    Setting.Setting_Vibrate_Button = Add_Popup_Sprite(layer, VIBRATE ? L::kVibrateOn : L::kVibrateOff, kButtonVibrate);
    Setting.Setting_Store_Button = Add_Popup_Sprite(layer, L::kStore, kButtonStore);
    Setting.Setting_Rate_Button = Add_Popup_Sprite(layer, L::kRate, kButtonRate);
    Setting.Setting_Home_Button = Add_Popup_Sprite(layer, L::kHome, kButtonHome);
    Pop_In(Setting.Setting_Panel_Sprite, 0.2f);
    Pop_In(Setting.Setting_Close_Button, 0.25f);
    Pop_In(Setting.Setting_Music_Button, 0.4f);
    Pop_In(Setting.Setting_Sfx_Button, 0.35f);
    Pop_In(Setting.Setting_Vibrate_Button, 0.45f);
    Pop_In(Setting.Setting_Store_Button, 0.5f);
    Pop_In(Setting.Setting_Rate_Button, 0.55f);
    Pop_In(Setting.Setting_Home_Button, 0.6f);
    // The home button comes last, at 0.6 s plus 0.1 of growth, which gives the 0.7.
    set_touch_off(0.7f);
    eng::audio().playEffect("Popup_Open.mp3");
}

// Tests the buttons in turn and stops at the first hit. The music and effects switches flip the
// global, swap the picture, set the volume and store the value; vibration has no volume to set.
bool Play_Area_Demo::Setting_Touch(eng::Vec2 p) {
    if (Button_Hit(Setting.Setting_Close_Button, p)) {
        GameHelper::Tap_sound();
        Close_Popup(kTagSettings, outcome::kCloseSmall.shrink, outcome::kCloseSmall.fade);
        return true;
    }
    if (Button_Hit(Setting.Setting_Music_Button, p)) {
        GameHelper::Tap_sound();
        // Flipped before the lines below, which read the new value for the picture, the volume and
        // the stored setting.
        MUSIC = !MUSIC;
        Setting.Setting_Music_Button->setTexture(musicPicture(MUSIC));
        // Just the volume changes: the track is neither stopped nor restarted here.
        eng::audio().setBackgroundMusicVolume(MUSIC ? kMusicVolumeOn : 0.0f);
        NativeBridge::SetUserDefaultBool(store_key::isMUSIC, MUSIC);
        return true;
    }
    if (Button_Hit(Setting.Setting_Sfx_Button, p)) {
        // Effects always play; the volume is the switch. Turning them on sounds the tap.
        if (!SFX) GameHelper::Tap_sound();
        // The tap sound test above must stay ahead of this flip, since it asks whether effects
        // were off before the touch.
        SFX = !SFX;
        Setting.Setting_Sfx_Button->setTexture(sfxPicture(SFX));
        eng::audio().setEffectsVolume(SFX ? kEffectsVolumeOn : kEffectsVolumeOff);
        NativeBridge::SetUserDefaultBool(store_key::isSFX, SFX);
        return true;
    }
    if (Button_Hit(Setting.Setting_Vibrate_Button, p)) {
        GameHelper::Tap_sound();
        // Nothing has to be applied right away: the flag is read when a vibration is due, as
        // Roboat_Bump_Effect does.
        VIBRATE = !VIBRATE;
        Setting.Setting_Vibrate_Button->setTexture(vibratePicture(VIBRATE));
        NativeBridge::SetUserDefaultBool(store_key::isVIBRATE, VIBRATE);
        return true;
    }
    if (Button_Hit(Setting.Setting_Store_Button, p)) {
        GameHelper::Scale_in_out_once(Setting.Setting_Store_Button);
        // Open_Shop does not check the tag itself. Without this test a second shop could be added
        // under the same tag, and the back key would remove just one of them.
        if (!Is_Popup_Open(kTagShopPanel)) Open_Shop();
        return true;
    }
    if (Button_Hit(Setting.Setting_Rate_Button, p)) {
        Press_Button(Setting.Setting_Rate_Button);
        Open_Store_Page();
        return true;
    }
    if (Button_Hit(Setting.Setting_Home_Button, p)) {
        Press_Button(Setting.Setting_Home_Button);
        // The touch block lasts as long as this delay, so no other button can be pressed before
        // the scene change begins.
        Go_Home(0.2f);
        set_touch_off(0.2f);
        return true;
    }
    return false;
}

// If no shop could be created, nothing is added and the settings stay usable. The tag is how the
// touch dispatch and the back key notice an open shop.
void Play_Area_Demo::Open_Shop() {
    if (Shop_Screen* shop = Shop_Screen::create()) addChild(shop, outcome::kZShop, kTagShopPanel);
}

void Play_Area_Demo::Go_Home(float delay) {
    // Drops whatever the scene has pending, such as a video about to start or an earlier call to
    // this method, so that the scene is replaced once.
    stopAllActions();
    runAction(eng::sequence({eng::delay(delay), eng::callFunc([] {
        eng::director().replaceScene(Main_Screen::createScene(), 0.2f, eng::Color3B{0, 0, 0});
    })}));
}

// --- touch dispatch ------------------------------------------------------------------------------------

void Play_Area_Demo::onTouchesBegan(const std::vector<eng::Touch>& touches) {
    if (touches.empty()) return;
    // Of several fingers landing together, the first alone is used.
    const eng::Vec2 world = touches.front().getLocation();
    // The level-complete flow and the set-up use the background's actions as a timer.
    if (Stage.Background_Sprite && Stage.Background_Sprite->isRunningActions()) return;
    if (Is_Popup_Open(kTagShopPanel)) return;  // the shop handles its own touches

    // The test is for open, not live, so a popup that is shrinking away still swallows the touch
    // instead of letting it reach what lies below. A result of 0 means that no popup in the order
    // is open.
    const int top = outcome::firstOpen(outcome::kTouchOrder, [this](int tag) { return Is_Popup_Open(tag); });
    if (top != 0) {
        // Button boxes are in the layer's space, and the layer is offset and may be scaled, so the
        // world point has to be converted first.
        const eng::Vec2 p = getChildByTag(top)->convertToNodeSpace(world);
        switch (top) {
        case kTagVideoError: Video_Error_Touch(p); break;
        case kTagFreeCoins: Free_Coin_Touch(p); break;
        case kTagOutOfMoves: Out_Of_Move_Touch(p); break;
        case kTagRateUs: Rate_Us_Touch(p); break;
        case kTagLevelComplete: Complete_Touch(p); break;
        case kTagSettings: Setting_Touch(p); break;
        default: break;
        }
        return;  // nothing below an open popup is reached
    }
    // Reached with no popup open. It is handed the world point, unlike the popup handlers above.
    Booster_Touch(world);
}

// --- rewarded-video poll -------------------------------------------------------------------------------

void Play_Area_Demo::Get_Rewards_Ads() {
    NativeAdNetwork* ads = NativeAdNetwork::getInstance();
    // Copied because the field is zeroed before the payment switch below needs the tag.
    const int asker = Reward_Video.Reward_Asker_Tag;
    // An outcome counts only for the request this scene made, and only while its popup is open.
    const bool ours = ads->Reward_Request_Id == Reward_Video.Reward_Asker_Request;
    // When the network has moved on to another request, the status is passed as 0 and the popup as
    // not live, so a foreign result can neither pay nor close this one.
    const outcome::VideoPoll step = outcome::videoPoll(ours ? ads->Reward_Ad_Status : 0, asker != 0 && Is_Popup_Live(asker) && ours);
    if (step == outcome::VideoPoll::Wait) return;
    if (step == outcome::VideoPoll::Drop) {
        // Ends the poll and clears the asker. The network's request is cancelled just when it is
        // still the one made here.
        Drop_Reward_Request();
        return;
    }
    // The request is closed before its outcome is handled. The poll cannot deliver the same result
    // twice, and Forget_Popup finds no asker left to cancel when the popup goes.
    unschedule("Get_Rewards_Ads");
    Reward_Video.Reward_Asker_Tag = 0;
    Reward_Video.Reward_Asker_Request = 0;
    if (step == outcome::VideoPoll::Pay) {
        switch (asker) {
        case kTagLevelComplete: Complete_Video_Paid(); break;
        case kTagFreeCoins: Free_Coin_Video_Paid(); break;
        case kTagOutOfMoves: Out_Of_Move_Video_Paid(); break;
        default: break;
        }
        return;
    }
    // Not completed: the popup that offered the video closes without a reward.
    eng::audio().playEffect("Popup_Close.mp3");
    // Uses Shrink_Popup directly, so the dimmer shrinks with the layer instead of fading on its
    // own. For free coins, Forget_Popup then shows the out of moves close button again.
    Shrink_Popup(asker, 0.25f);
    set_touch_off(0.25f);
}

// --- back key ----------------------------------------------------------------------------------------------

void Play_Area_Demo::onKeyReleased(eng::KeyCode key) {
    if (key != eng::KeyCode::Back) return;
    const outcome::BackKeyStep step = outcome::backKeyStep([this](int tag) { return Is_Popup_Open(tag); });
    // Back is switched off for the length of keypadPause, so quick repeated presses do not restart
    // a closing or the way home. The scheduled enableKeypad ends the pause.
    if (Stage.Key_Listener) Stage.Key_Listener->setEnabled(false);
    scheduleOnce([this] { enableKeypad(); }, step.keypadPause, "enableKeypad");
    switch (step.action) {
    case outcome::BackKey::CloseShop:
        Check_Shop_Open = true;
        // The shop goes at once, without the shrink that popups get, so whatever was open beneath
        // it is back in reach.
        if (eng::Node* shop = getChildByTag(kTagShopPanel)) shop->removeFromParent();
        break;
    case outcome::BackKey::ClosePopup:
        // Takes the same route as a close button, so the sound, the touch block, the cleared
        // pointers and the dropped video request come with it.
        Close_Popup(step.tag, step.close.shrink, step.close.fade);
        break;
    case outcome::BackKey::LeaveLevel:
        // For this step the shrink time serves as the delay before the scene change; no popup is
        // closed.
        Go_Home(step.close.shrink);
        break;
    }
}
