// The level-complete popup: the stored level advance and coin reward, the celebration, the
// rate-us prompt or interstitial after some levels, the analytics event, the bonus video and the
// continue button that builds the next level's play scene.
// Depends on the play scene, outcome_rules, NativeBridge, NativeAdNetwork and the effects helper.
#include "app/globals.h"
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"
#include "play/Play_Area_Demo.h"
#include "play/outcome_rules.h"

// Pays the level's reward into the store first and only then builds the popup, so what is on
// screen trails what is saved. The coin counter opens with the old balance and catches up when a
// coin flight ends. That flight starts from the continue button, or earlier from a paid bonus
// video, and Video_Reward_Taken keeps it from playing twice. Continue then reads the advanced
// level number and queues the scene change after the flight.
void Play_Area_Demo::Level_Complated_Popup() {
    // One end popup per scene: a later level-end test (after a Box Eater on a board left live by
    // a failed bonus video) must not count the level and pay its reward a second time.
    if (Complete.Level_Complete_Shown || Is_Popup_Open(kTagLevelComplete)) return;
    Complete.Level_Complete_Shown = true;

    // Level and coins are read before the counters rise: the popup, the reward and the analytics
    // event all need the finished level, and the counter needs the balance without the reward.
    // With 200 coins and a reward of 30, the store holds 230 while the label still shows 200.
    const int level = NativeBridge::GetUserDefaultInt(store_key::Display_Level);
    const int oldCoins = NativeBridge::GetUserDefaultInt(store_key::Coin_Count);
    Complete.Level_Reward_Coins = outcome::levelRewardCoins(level, eng::randomU32());
    // The three counters are written back to back before anything is built, so an interrupted
    // run never leaves the shown level behind the played one.
    NativeBridge::AddUserDefaultInt(store_key::Count_Level, 1);
    NativeBridge::AddUserDefaultInt(store_key::Coin_Count, Complete.Level_Reward_Coins);
    NativeBridge::AddUserDefaultInt(store_key::Display_Level, 1);

    // Diamond_Effets and Refresh_Coin_Labels find this popup by its tag, then use
    // Complete_Coin_Icon and Complete_Coin_Label, so the tag and both pointers belong together.
    Complete.Complete_Layer = Open_Popup_Layer(kTagLevelComplete, outcome::kZLevelComplete);
    eng::Layer* layer = Complete.Complete_Layer;
    Add_Dimmer(layer);
    namespace L = popup_layout::complete;
    Add_Popup_Sprite(layer, L::kBox, kTagPopupPanel);
    eng::Sprite* rays = Add_Popup_Sprite(layer, L::kRays);
    eng::Sprite* banner = Add_Popup_Sprite(layer, L::kBanner);
    eng::Sprite* reward = Add_Popup_Sprite(layer, L::kReward);
    eng::Sprite* levelPanel = Add_Popup_Sprite(layer, L::kLevelPanel);
    eng::Label* levelLabel = Make_Label(eng::format("Level : %d", level), L::kLevelText);
    levelLabel->setPosition(levelPanel->getContentSize().width * L::kLevelText.x,
                            levelPanel->getContentSize().height * L::kLevelText.y);
    levelPanel->addChild(levelLabel);

    Complete.Complete_Coin_Panel = Add_Popup_Sprite(layer, L::kCoinPanel, kCoinPanel);
    Complete.Complete_Reward_Label = Make_Label(eng::format("+%d", Complete.Level_Reward_Coins), L::kRewardText);
    // Anchoring at the left edge lets the text grow to the right when Complete_Video_Paid puts in
    // a larger amount.
    Complete.Complete_Reward_Label->setAnchorPoint({0, 0.5f});
    Complete.Complete_Reward_Label->setPosition(Complete.Complete_Coin_Panel->getContentSize().width * L::kRewardText.x,
                                       Complete.Complete_Coin_Panel->getContentSize().height * L::kRewardText.y);
    Complete.Complete_Coin_Panel->addChild(Complete.Complete_Reward_Label, 0, kRewardLabel);

    Complete.Complete_Coin_Button = Add_Popup_Sprite(layer, L::kCoinButton, kButtonVideo);
    Complete.Complete_Continue_Button = Add_Popup_Sprite(layer, L::kContinueButton, kButtonContinue);
    Complete.Complete_Coin_Icon = Add_Coin_Counter(layer, Design_Point(L::kCoinCounter.x, L::kCoinCounter.y), oldCoins,
                                          L::kCoinText, true, &Complete.Complete_Coin_Label);

    // Turning -720 degrees in 12 s is a steady 60 degrees a second.
    Pop_In(rays, 0.2f, eng::callFunc([rays] { rays->runAction(eng::repeatForever(eng::rotateBy(12, -720))); }));
    Pop_In(banner, 0.25f);
    Pop_In(reward, 0.3f);
    Pop_In(levelPanel, 0.35f);
    Pop_In(Complete.Complete_Coin_Panel, 0.4f);
    eng::Sprite* coinButton = Complete.Complete_Coin_Button;
    Pop_In(coinButton, 0.45f, eng::callFunc([coinButton] { GameHelper::Scale_in_out_Speed_Scale(coinButton, 0.9f, 0.9f); }));
    Pop_In(Complete.Complete_Continue_Button, 0.5f);
    Pop_In(Complete.Complete_Coin_Icon, 0.15f);

    eng::ParticleSystem* celebration = eng::ParticleSystem::create("full_particle.plist");
    celebration->setPosition(Design_Point(320, 1300));
    celebration->setScale(screenRatioX(), screenRatioY());
    layer->addChild(celebration);

    const outcome::AfterLevel next = outcome::afterLevelComplete(level, NativeBridge::GetUserDefaultBool(store_key::FirstTimeRateUs));
    if (next != outcome::AfterLevel::Nothing && Stage.Background_Sprite) {
        // Runs on the background so that touches wait for it (the dispatch ignores them meanwhile).
        Stage.Background_Sprite->stopAllActions();
        // The choice is captured by value because the callback runs after this method has
        // returned.
        Stage.Background_Sprite->runAction(eng::sequence({eng::delay(outcome::afterLevelDelay(next)), eng::callFunc([this, next] {
            if (next == outcome::AfterLevel::RateUs)
                Create_Rate_Us();
            else
                NativeAdNetwork::FullAdShow();
        })}));
    }
    NativeAdNetwork::addAnalyticsData1(eng::format("Quillor_LC_%d", level));
    eng::audio().playEffect("level_complete.mp3");
    set_touch_off(0.7f);
}

// Returns true when a button took the tap and false when the tap hit neither.
bool Play_Area_Demo::Complete_Touch(eng::Vec2 p) {
    if (Button_Hit(Complete.Complete_Continue_Button, p)) {
        Press_Button(Complete.Complete_Continue_Button);
        // Count_Level was already raised when the popup opened, so this reads the next level, and
        // nothing must be added here.
        Which_Level = NativeBridge::GetUserDefaultInt(store_key::Count_Level);
        const bool coinsFlew = Complete.Video_Reward_Taken;
        if (!coinsFlew) Diamond_Effets();
        // Without a video the coins fly now. The last of the twelve is gone at 1 + 0.11 + 0.2 +
        // 0.1 = 1.41 s and the labels refresh at 1.6 s, so 1.75 s lets both finish before the
        // scene changes.
        const float wait = coinsFlew ? 0.25f : 1.75f;
        if (Hud.Upper_Coin_Icon) {
            // Clearing the icon's actions also drops a scene change queued earlier, so only one is
            // waiting.
            Hud.Upper_Coin_Icon->stopAllActions();
            Hud.Upper_Coin_Icon->runAction(eng::sequence({eng::delay(wait), eng::callFunc([] { Start_Play_Scene(); })}));
        }
        // After a flight the touch pause of 2 s outlasts the 1.75 s wait, which keeps a second tap
        // from starting another flight.
        set_touch_off(coinsFlew ? 0.25f : 2.0f);
        return true;
    }
    if (Button_Hit(Complete.Complete_Coin_Button, p)) {
        Press_Button(Complete.Complete_Coin_Button);
        Ask_Reward_Video(kTagLevelComplete);
        return true;
    }
    return false;
}

void Play_Area_Demo::Complete_Video_Paid() {
    eng::audio().playEffect("Popup_Close.mp3");
    Complete.Video_Reward_Taken = true;
    // Only the bonus is added, as the level reward was stored when the popup opened. It must be
    // stored before the flight ends, because the labels then show whatever the store holds.
    NativeBridge::AddUserDefaultInt(store_key::Coin_Count, outcome::kVideoBonusCoins);
    Diamond_Effets();
    if (Complete.Complete_Reward_Label && Complete.Complete_Coin_Panel) {
        // This text shows the sum of reward and bonus for display only; nothing is paid from it.
        Complete.Complete_Reward_Label->setString(eng::format("+ %d", Complete.Level_Reward_Coins + outcome::kVideoBonusCoins));
        Complete.Complete_Reward_Label->setPosition(Complete.Complete_Coin_Panel->getContentSize().width * 0.55f,
                                           Complete.Complete_Coin_Panel->getContentSize().height * 0.55f);
    }
    if (Complete.Complete_Coin_Button) {
        Complete.Complete_Coin_Button->stopAllActions();
        Complete.Complete_Coin_Button->setVisible(false);
    }
    // The lift is relative to the button's present height, so a second call would raise it by
    // another 100 scaled units.
    if (Complete.Complete_Continue_Button)
        Complete.Complete_Continue_Button->setPosition(
            320 * screenRatioX(), Complete.Complete_Continue_Button->getPositionY() + 100 * screenRatioY());
    set_touch_off(0.25f);
}

// Complete_Touch sets Which_Level before it queues this call, so the new scene is created with the
// next level already chosen.
void Play_Area_Demo::Start_Play_Scene() {
    eng::director().replaceScene(Play_Area_Demo::createScene(), 0.25f, eng::Color3B{0, 0, 0});
}
