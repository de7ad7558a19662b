// Home screen: layout with entry animations, buttons, toggles, banner, back key.
#include "screens/Main_Screen.h"

#include "app/globals.h"
#include "app/node_tags.h"
#include "app/screen_support.h"
#include "app/store_keys.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"
#include "effects/GameHelper.h"
#include "engine/engine.h"
#include "play/Play_Area_Demo.h"
#include "play/level_data.h"
#include "play/outcome_rules.h"
#include "screens/Shop_Screen.h"
#include "screens/banner_strip.h"

namespace {
constexpr float kMusicOn = 0.12f, kEffectsOn = 1.0f, kEffectsOff = 0.001f;

// A pop: from scale 0, after the delay scale to 1 in 0.2 s with back easing both ways.
void popIn(eng::Node* node, float delay) {
    // A pop or pulse still running would keep writing the scale, so it is stopped before the reset
    // to 0.
    node->stopAllActions();
    node->setScale(0);
    node->runAction(eng::sequence({eng::delay(delay), eng::easeBackInOut(eng::scaleTo(0.2f, 1))}));
}
}  // namespace

eng::Scene* Main_Screen::createScene() { return Create_Screen_Scene<Main_Screen>(); }

Main_Screen* Main_Screen::create() { return Create_Layer<Main_Screen>(); }

Main_Screen::~Main_Screen() = default;

// Positions go through viewPoint before use. A negative popDelay means no pop, as for the
// background and the title, which keep their full scale from the start.
eng::Sprite* Main_Screen::addButton(const char* file, float x, float y, int z, int tag, float popDelay) {
    auto* sprite = eng::Sprite::create(file);
    sprite->setPosition(viewPoint(x, y));
    sprite->setTag(tag);
    addChild(sprite, z);
    if (popDelay >= 0) popIn(sprite, popDelay);
    return sprite;
}

bool Main_Screen::init() {
    if (!eng::Layer::init()) return false;

    // The callback dereferences Key_Listener 1.5 s later, by which time Listen_To_Input below must
    // have set it up.
    scheduleOnce([this] { enableKeypad(); }, 1.5f, "enableKeypad");
    Listen_To_Input(this, Touch_Listener, Key_Listener);

    // Must run before the next line reads the value: a stored 138 becomes 50 both in the store and
    // in Which_Level. The displayed level number is kept separately and does not change.
    if (NativeBridge::GetUserDefaultInt(store_key::Count_Level) == 138) NativeBridge::SetUserDefaultInt(store_key::Count_Level, 50);
    Which_Level = NativeBridge::GetUserDefaultInt(store_key::Count_Level);

    Background = addButton("MS_BG.png", 320, 568, 0, kTagBackground, -1);
    Cover_Visible_Area(Background);

    // Starts at y = 1500, above the rest of the layout, and drops to 799 after 0.2 s.
    Title = addButton("MS_Title_Android.png", 320, 1500, 0, kTagTitle, -1);
    Title->runAction(eng::sequence({eng::delay(0.2f), eng::easeBackInOut(eng::moveTo(0.5f, viewPoint(320, 799)))}));

    Play_Btn = addButton("MS_Play.png", 320, 469, 0, kTagPlay, 0.3f);
    Coin_Panel = addButton("MS_Upper_Coin_Panel.png", 117, 1085, 0, kTagCoinPanel, 0.5f);
    Coin_Label = eng::Label::createWithTTF(std::to_string(NativeBridge::GetUserDefaultInt(store_key::Coin_Count)),
                                           "POETSENONE.ttf", 29);
    // The label is the panel's child, so its position is a share of the panel's own size: a 200 by
    // 50 panel puts it at (120, 27.5).
    eng::Size panel = Coin_Panel->getContentSize();
    Coin_Label->setPosition(panel.width * 0.6f, panel.height * 0.55f);
    Coin_Label->setTag(kTagCoinLabel);
    Coin_Panel->addChild(Coin_Label);
    More_Btn = addButton("MS_More_btn.png", 70, 228, 5, kTagMore, 0.4f);
    Rate_Btn = addButton("MS_Rate_Us.png", 170, 228, 5, kTagRate, 0.5f);
    Shop_Btn = addButton("MS_Shop.png", 270, 228, 5, kTagShop, 0.6f);
    Sound_Btn = addButton(SFX ? "MS_Sound_On.png" : "MS_Sound_Off.png", 370, 228, 5, kTagSound, 0.6f);
    Music_Btn = addButton(MUSIC ? "MS_Music_On.png" : "MS_Music_Off.png", 470, 228, 5, kTagMusic, 0.5f);
    // The flags choose both the icons above and the volumes here, so sound and picture agree from
    // the first frame.
    eng::audio().setEffectsVolume(SFX ? kEffectsOn : kEffectsOff);
    eng::audio().setBackgroundMusicVolume(MUSIC ? kMusicOn : 0.0f);

    // The Play button's pop ends at 0.3 + 0.2 = 0.5 s. Starting the pulse at 1 s keeps two actions
    // from driving the same scale.
    scheduleOnce([this] { Entery_Efftes(); }, 1.0f, "Entery_Efftes");
    if (Offer_On_Entry) {
        // Cleared at once so that the offer appears for a single entry and not on each later visit
        // home.
        Offer_On_Entry = false;
        scheduleOnce([this] { Offer_Playable_Level(false); }, 0.5f, "Offer_Playable_Level");
    }

    Banner_Strip = createBannerStrip();
    addChild(Banner_Strip);
    requestBannerIfNeeded(Banner_Strip);
    return true;
}

void Main_Screen::Start_Play() {
    set_touch_off(0.25f);
    // Drops a start already under way, so calling this again restarts the 0.25 s wait rather than
    // entering play twice.
    stopAllActions();
    runAction(eng::sequence({eng::delay(0.25f), eng::callFunc([this] { Enter_Play(); })}));
}

void Main_Screen::Enter_Play() {
    // An unset Play_Files_Ready counts as ready. Otherwise this polls every 0.1 s and changes the
    // scene on the first call that finds the files in place.
    if (Play_Files_Ready && !Play_Files_Ready()) {
        Touch_Listener->setEnabled(false);
        // Start_Play left a timer that would turn touches back on after 0.25 s; without this the
        // buttons would work again during the wait.
        unschedule("set_touch_on");
        scheduleOnce([this] { Enter_Play(); }, 0.1f, "Enter_Play");
        return;
    }
    eng::director().replaceScene(Play_Area_Demo::createScene(), 0.25f);
}

// True means the level failed to load and an offer is on screen, so the caller must not start
// play. The level is read afresh on each call.
bool Main_Screen::Offer_Playable_Level(bool logReason) {
    LevelReadResult read = loadLevelData(Which_Level);
    if (read.ok()) return false;
    // Holds the last level reported and outlives the screen, being static. A second tap on the
    // same broken level logs nothing; a different broken level logs again.
    static int logged = 0;  // one line per level, not one per tap
    if (!logReason) logged = Which_Level;  // the play scene that came back here has said why
    if (logged != Which_Level)
        eng::logPrint(eng::LogPriority::Error, "quillor", "level %d cannot be played: %s", Which_Level, read.error.c_str());
    logged = Which_Level;
    // A play scene would find nothing to build and send the player back here: say so instead,
    // and offer the nearest level there is.
    Offered_Level = nearestPlayableLevel(Which_Level);
    // The message uses the displayed number, which can differ from Which_Level, the one that
    // failed to load.
    const std::string text = "Level " + std::to_string(NativeBridge::GetUserDefaultInt(store_key::Display_Level)) + " Cannot Be Played";
    Level_Offer = Offered_Level ? Show_Offer(this, text, "Play The Nearest Level") : Show_Offer(this, text, "");
    return true;
}

void Main_Screen::Entery_Efftes() {
    // One pulse lasts 0.35 + 0.35 + 0.8 = 1.5 s, so 9999 of them run for a little over four hours.
    Play_Btn->runAction(eng::repeat(
        eng::sequence({eng::scaleTo(0.35f, 0.9f), eng::scaleTo(0.35f, 1.0f), eng::delay(0.8f)}), 9999));
}

void Main_Screen::enableKeypad() { Key_Listener->setEnabled(true); }

void Main_Screen::set_touch_on() { Touch_Listener->setEnabled(true); }

void Main_Screen::set_touch_off(float seconds) {
    Touch_Listener->setEnabled(false);
    // Enter_Play cancels this timer by its name, so the two strings must stay the same.
    scheduleOnce([this] { set_touch_on(); }, seconds, "set_touch_on");
}

void Main_Screen::onTouchesBegan(const std::vector<eng::Touch>& touches) {
    // While the shop is open as a child of this layer, the buttons beneath it must not react.
    if (touches.empty() || getChildByTag(kTagShopPanel)) return;
    eng::Vec2 at = convertToNodeSpace(touches.front().location);
    auto hit = [at](eng::Node* n) { return n && n->getBoundingBox().containsPoint(at); };

    if (Level_Offer) {
        // The offer takes the touch: its button plays the level it names, anywhere else closes it.
        eng::Node* button = Level_Offer->getChildByTag(kTagNoticeButton);
        // The button's box is in the offer's space, so the touch is converted again rather than
        // reusing the home layer's point. This is settled before the offer is removed, because the
        // button belongs to it.
        const bool accepted = button && button->getBoundingBox().containsPoint(Level_Offer->convertToNodeSpace(touches.front().location));
        Level_Offer->removeFromParent();
        // The next touch tests this pointer; left set, it would lead to a removed node and keep
        // the buttons blocked.
        Level_Offer = nullptr;
        if (accepted) {
            GameHelper::Tap_sound();
            // Only the level to play changes: the shown level number, coins and settings stay.
            NativeBridge::SetUserDefaultInt(store_key::Count_Level, Offered_Level);
            // Kept in step with the stored value, since Offer_Playable_Level loads from this copy.
            Which_Level = Offered_Level;
            Start_Play();
        }
        return;
    }
    if (hit(Play_Btn)) {
        GameHelper::Tap_sound();
        GameHelper::Scale_in_out_once(Play_Btn);
        if (!Offer_Playable_Level()) Start_Play();
    } else if (hit(Shop_Btn)) {

        GameHelper::Scale_in_out_once(Shop_Btn);
        // Per-frame updates run only from here until update() sees Check_Shop_Open and refreshes
        // the coins.
        scheduleUpdate();
        if (auto* shop = Shop_Screen::create()) {
            shop->setTag(kTagShopPanel);
            addChild(shop, 100);
        }
    } else if (hit(More_Btn)) {
        GameHelper::Tap_sound();
        eng::device().openURL(makerAppsPageURL());
    } else if (hit(Rate_Btn)) {
        GameHelper::Tap_sound();
        GameHelper::Scale_in_out_once(Rate_Btn);
        // With flgAmazon set the button still sounds and bounces but opens no page.
        if (!flgAmazon) eng::device().openURL(appStorePageURL());
    } else if (hit(Sound_Btn)) {
        GameHelper::Scale_in_out_once(Sound_Btn);
        if (SFX) {
            Sound_Btn->setTexture("MS_Sound_Off.png");
            SFX = false;
            eng::audio().setEffectsVolume(kEffectsOff);
        } else {
            GameHelper::Tap_sound();
            Sound_Btn->setTexture("MS_Sound_On.png");
            SFX = true;
            eng::audio().setEffectsVolume(kEffectsOn);
        }
        // Saved after the branches, so the stored value is the new state.
        NativeBridge::SetUserDefaultBool(store_key::isSFX, SFX);
    } else if (hit(Music_Btn)) {
        GameHelper::Scale_in_out_once(Music_Btn);
        if (MUSIC) {
            Music_Btn->setTexture("MS_Music_Off.png");
            MUSIC = false;
            eng::audio().setBackgroundMusicVolume(0.0001f);
        } else {
            GameHelper::Tap_sound();
            Music_Btn->setTexture("MS_Music_On.png");
            MUSIC = true;
            eng::audio().setBackgroundMusicVolume(kMusicOn);
        }
        NativeBridge::SetUserDefaultBool(store_key::isMUSIC, MUSIC);
    }
}

void Main_Screen::onTouchesMoved(const std::vector<eng::Touch>&) {}
void Main_Screen::onTouchesEnded(const std::vector<eng::Touch>&) {}

void Main_Screen::onKeyReleased(eng::KeyCode key) {
    if (key != eng::KeyCode::Back) return;
    // With no shop open the lookup gives null, the cast passes it on, and the key leaves the game
    // instead.
    if (auto* shop = dynamic_cast<Shop_Screen*>(getChildByTag(kTagShopPanel))) {
        shop->Close();
        // The key rests for 0.3 s so that a quick second press while the shop closes does not exit
        // the game.
        Key_Listener->setEnabled(false);
        scheduleOnce([this] { enableKeypad(); }, 0.3f, "enableKeypad");
    } else {
        NativeBridge::ExitGame();
        Key_Listener->setEnabled(false);
        // If the game is still running a second after the exit request, the back key works again.
        scheduleOnce([this] { enableKeypad(); }, 1.0f, "enableKeypad");
    }
}

void Main_Screen::update(float) {
    if (!Check_Shop_Open) return;
    Coin_Label->setString(std::to_string(NativeBridge::GetUserDefaultInt(store_key::Coin_Count)));
    // Lowered again so that the next shop visit waits for a fresh signal instead of ending its
    // updates on the first frame.
    Check_Shop_Open = false;
    unscheduleUpdate();
}
