// The in-level popups on a real headless play scene: touch dispatch to the topmost popup, free
// coins, video error, rate us, settings toggles and buttons, the rewarded-video poll, the back
// key, and the coin flights' labels.
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "tests/outcome_fixture.h"

#include <thread>

using namespace outcome;

// Drives popups in two ways, by taps at a node's position and by calling the scene's own creation
// methods, then steps game time with advance or frames and reads back scene fields, the store and
// the engine. Popups are children of the play scene told apart by tag, so the tests compare their
// z-orders and count copies there. Flags such as SFX, MUSIC and Rewards_Ads_Valable are shared
// with the game. Tests that loop over rows start a new level for each popup under test or keep
// piling popups on one scene, so the pointer from startLevel belongs to the latest level.
struct PopupTest : OutcomeTest {
    // Sets both things a video needs: the flag the free-coins button looks at, and the host's yes
    // to showRewardAd. With the flag cleared, the same button opens the video error instead.
    void videoReady() {
        Rewards_Ads_Valable = true;
        hostCalls.setAnswer("showRewardAd", true);
    }
    Play_Area_Demo* withSettings(int balance = 0) {
        Play_Area_Demo* p = startLevel(2, 12, balance);
        untilTouchable();
        tapNode(p->Hud.Upper_Setting_Button);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a pointer.
        EXPECT_TRUE(open(kTagSettings));
        return p;
    }
    // The key release is only queued, so one frame has to run before the scene can answer it. Time
    // sums in the tests must count that frame.
    void back() {
        engine.input().queueKeyRelease(eng::KeyCode::Back);
        frames(1);
    }
};

TEST_F(PopupTest, FreeCoinsOverOutOfMovesTakesTheTouchAndRefreshesBoth) {
    videoReady();
    Play_Area_Demo* p = startLevel(2, 12, 0);
    p->Level.Total_Moves = 0;
    p->Create_Out_Of_Move_Popup();
    tapPopupButton(kTagOutOfMoves, kButtonCoins);
    ASSERT_TRUE(open(kTagFreeCoins));
    EXPECT_GT(p->getChildByTag(kTagFreeCoins)->getLocalZOrder(), p->getChildByTag(kTagOutOfMoves)->getLocalZOrder());
    // The out-of-moves close button lies outside every free-coins button: the touch stops there.
    tapPopupButton(kTagOutOfMoves, kButtonClose);
    advance(1);
    // One second is time enough for a leaked touch to show: the scene would have changed or the
    // popup closed.
    EXPECT_EQ(play(), p);
    EXPECT_TRUE(open(kTagOutOfMoves));

    tapPopupButton(kTagFreeCoins, kButtonVideo);
    // The video is asked for only after a short delay, so the host's report must not come straight
    // after the tap.
    advance(0.3);
    hostReports("rewardAdShowDone");
    frames(2);
    // The store is paid within two frames, 0 + 100 = 100, while the three labels are read only
    // after the 1.6 s coin flight.
    EXPECT_EQ(coins(), 100);
    advance(1.6);
    EXPECT_EQ(p->Out_Of_Move.Out_Of_Move_Coin_Label->getString(), "100");
    EXPECT_EQ(p->Free_Coin.Free_Coin_Coin_Label->getString(), "100");
    EXPECT_EQ(p->Hud.Coin_Label->getString(), "100");
    advance(1);
    EXPECT_FALSE(open(kTagFreeCoins));
    EXPECT_TRUE(open(kTagOutOfMoves));
    // The field must go back to null with the popup, or it would point at a removed layer.
    EXPECT_EQ(p->Free_Coin.Free_Coin_Layer, nullptr);
}

TEST_F(PopupTest, VideoErrorIsOnTopAndTakesTheTouchFirst) {
    Play_Area_Demo* p = startLevel(2, 12, 0);
    p->Level.Total_Moves = 0;
    p->Create_Out_Of_Move_Popup();
    tapPopupButton(kTagOutOfMoves, kButtonCoins);  // free coins over out of moves
    // Cleared only now, with free coins already open, so that the next tap on its video button
    // takes the error path.
    Rewards_Ads_Valable = false;
    tapPopupButton(kTagFreeCoins, kButtonVideo);   // and the video error over both
    ASSERT_TRUE(open(kTagVideoError));
    for (int tag : {kTagFreeCoins, kTagOutOfMoves})
        EXPECT_GT(p->getChildByTag(kTagVideoError)->getLocalZOrder(), p->getChildByTag(tag)->getLocalZOrder());
    // Opening it again while it is open makes no second copy.
    p->Create_Video_Error();
    int copies = 0;
    // Each comparison adds 0 or 1. Looking the popup up by tag would return one match and hide a
    // second copy.
    for (eng::Node* child : p->getChildren()) copies += child->getTag() == kTagVideoError;
    EXPECT_EQ(copies, 1);
    tapPopupButton(kTagVideoError, kButtonOkay);
    advance(0.4);
    EXPECT_FALSE(open(kTagVideoError));
    EXPECT_TRUE(open(kTagFreeCoins));
    EXPECT_TRUE(open(kTagOutOfMoves));
}

TEST_F(PopupTest, OpeningAnOpenPopupAgainKeepsItsFields) {
    // The layer fields sit in different sub-structures, so a row reads its field through a lambda
    // without captures, which converts to a plain function pointer.
    struct Row {
        int tag;
        void (Play_Area_Demo::*open)();
        eng::Layer* (*layer)(const Play_Area_Demo&);  // the popup's layer field
    };
    const Row rows[] = {
        {kTagOutOfMoves, &Play_Area_Demo::Create_Out_Of_Move_Popup,
         [](const Play_Area_Demo& d) { return d.Out_Of_Move.Out_Of_Move_Layer; }},
        {kTagFreeCoins, &Play_Area_Demo::Create_Free_Coin, [](const Play_Area_Demo& d) { return d.Free_Coin.Free_Coin_Layer; }},
        {kTagVideoError, &Play_Area_Demo::Create_Video_Error,
         [](const Play_Area_Demo& d) { return d.Video_Error.Video_Error_Layer; }},
        {kTagRateUs, &Play_Area_Demo::Create_Rate_Us, [](const Play_Area_Demo& d) { return d.Rate_Us.Rate_Us_Layer; }},
        {kTagSettings, &Play_Area_Demo::Setting_Panel, [](const Play_Area_Demo& d) { return d.Setting.Setting_Layer; }}};
    Play_Area_Demo* p = startLevel(2, 12, 0);
    p->Level.Total_Moves = 0;
    // No popup is closed between rows, so each one is opened, and opened again, over those before
    // it.
    for (const Row& r : rows) {
        (p->*r.open)();
        // The layer made by the first call is remembered, since the second call must leave both
        // the node and the field as they are.
        eng::Node* live = p->getChildByTag(r.tag);
        ASSERT_NE(live, nullptr) << r.tag;
        (p->*r.open)();
        int copies = 0;
        for (eng::Node* child : p->getChildren()) copies += child->getTag() == r.tag;
        EXPECT_EQ(copies, 1) << r.tag;
        EXPECT_EQ(r.layer(*p), live) << r.tag << ": the field must still point at the open popup";
    }
}

TEST_F(PopupTest, RateButtonStoresTheAnswerEvenWhenThePageCannotOpen) {
    for (bool opens : {true, false}) {
        backend->setURLsOpen(opens);
        // The pass before left this true. Without the reset the second pass would succeed even if
        // the button stored nothing.
        store().setBoolForKey(store_key::FirstTimeRateUs, false);
        Play_Area_Demo* p = startLevel(2, 12, 0);
        p->Create_Rate_Us();
        tapPopupButton(kTagRateUs, kButtonRate);
        EXPECT_TRUE(store().getBoolForKey(store_key::FirstTimeRateUs)) << opens;
        EXPECT_EQ(engine.device().openedURLs().back(), appStorePageURL());
        EXPECT_TRUE(open(kTagRateUs));  // the prompt stays until closed
        tapPopupButton(kTagRateUs, kButtonClose);
        advance(0.25);
        EXPECT_FALSE(open(kTagRateUs));
    }
}

TEST_F(PopupTest, SoundEffectsToggleSoundsOnlyWhenTurnedOn) {
    withSettings();
    // Counted once the settings are open, so sounds made on the way there do not matter: the count
    // stays at taps after switching off and is taps + 1 after switching on.
    int taps = effectCount("button_common.mp3");
    tapPopupButton(kTagSettings, kButtonSfx);  // on -> off: no tap sound
    EXPECT_FALSE(SFX);
    EXPECT_EQ(effectCount("button_common.mp3"), taps);
    // Effects that are off play at 0.001, not 0, unlike the music, which goes to exactly 0.
    EXPECT_FLOAT_EQ(engine.audio().getEffectsVolume(), 0.001f);
    EXPECT_FALSE(store().getBoolForKey(store_key::isSFX));
    EXPECT_EQ(static_cast<eng::Sprite*>(popupButton(kTagSettings, kButtonSfx))->getTextureFile().find("Sfx_Off") != std::string::npos, true);
    advance(0.3);
    tapPopupButton(kTagSettings, kButtonSfx);  // off -> on: the tap sounds
    EXPECT_TRUE(SFX);
    EXPECT_EQ(effectCount("button_common.mp3"), taps + 1);
    EXPECT_FLOAT_EQ(engine.audio().getEffectsVolume(), 1.0f);
    EXPECT_TRUE(store().getBoolForKey(store_key::isSFX));
}

TEST_F(PopupTest, MusicAndVibrationTogglesWriteAtOnce) {
    withSettings();
    // A flush count that rises after the tap shows the value was written out, not just set in
    // memory.
    const int flushes = store().flushCount();
    tapPopupButton(kTagSettings, kButtonMusic);
    EXPECT_FALSE(MUSIC);
    EXPECT_FALSE(store().getBoolForKey(store_key::isMUSIC));
    EXPECT_GT(store().flushCount(), flushes);
    EXPECT_FLOAT_EQ(engine.audio().getBackgroundMusicVolume(), 0.0f);
    advance(0.3);
    tapPopupButton(kTagSettings, kButtonMusic);
    EXPECT_TRUE(store().getBoolForKey(store_key::isMUSIC));
    // Full volume for the music is 0.12 here, where effects go back to 1.
    EXPECT_FLOAT_EQ(engine.audio().getBackgroundMusicVolume(), 0.12f);
    advance(0.3);
    tapPopupButton(kTagSettings, kButtonVibrate);
    EXPECT_FALSE(VIBRATE);
    EXPECT_FALSE(store().getBoolForKey(store_key::isVIBRATE));
}

TEST_F(PopupTest, SettingsRateButtonOpensTheStorePage) {
    withSettings();
    tapPopupButton(kTagSettings, kButtonRate);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(engine.device().openedURLs().empty());
    EXPECT_EQ(engine.device().openedURLs().back(), appStorePageURL());
}

TEST_F(PopupTest, SettingsCloseAndATouchBelowIsNeverReached) {
    Play_Area_Demo* p = withSettings();
    untilTouchable();
    tapNode(p->Board.Box_Sprite[0]);  // under the settings popup
    EXPECT_EQ(p->Rules.Selected_Box, 0);
    tapPopupButton(kTagSettings, kButtonClose);
    advance(0.35);
    EXPECT_FALSE(open(kTagSettings));
    EXPECT_EQ(p->Setting.Setting_Layer, nullptr);
}

TEST_F(PopupTest, SettingsButtonWaitsForAPendingLevelEnd) {
    // Each step between the end of a slide and the end popup: the test itself, then either popup
    // 0.26 s later (touches come back after 0.25 s).
    for (const char* pending : {"Check_Level_Complated", "Level_Complated_Popup", "Create_Out_Of_Move_Popup"}) {
        Play_Area_Demo* p = startLevel(2, 12, 0);
        untilTouchable();
        // Only the name matters: an empty callback scheduled under the key of a real step makes
        // that step look pending without running it.
        p->scheduleOnce([] {}, 0.5f, pending);
        tapNode(p->Hud.Upper_Setting_Button);
        EXPECT_FALSE(open(kTagSettings)) << pending;
        // The wait equals the callback's delay, so nothing is pending afterwards. The same tap
        // then works, which shows that the first one was refused and not merely off target.
        advance(0.5);
        tapNode(p->Hud.Upper_Setting_Button);
        EXPECT_TRUE(open(kTagSettings)) << pending;
    }
}

TEST_F(PopupTest, BackKeyClosesTheTopPopupThenGuardsThenLeaves) {
    Play_Area_Demo* p = withSettings();
    advance(1.6);  // the back key answers 1.5 s after set-up
    ASSERT_TRUE(p->Stage.Key_Listener->isEnabled());
    // With 1/60 s frames, the guard is timed from this key: 0.017 + 0.05 + 0.017 + 0.25 is about
    // 0.33 s, still inside 0.35 s, and the next 0.1 s makes 0.43 s, past it.
    back();
    advance(0.05);
    EXPECT_FALSE(p->Stage.Key_Listener->isEnabled());
    back();  // within 0.35 s: ignored
    advance(0.25);
    // Had the second key been taken, it could have left the level, as the third one does once no
    // popup is open.
    EXPECT_EQ(play(), p);
    EXPECT_FALSE(p->Stage.Key_Listener->isEnabled());
    advance(0.1);
    EXPECT_FALSE(open(kTagSettings));
    EXPECT_TRUE(p->Stage.Key_Listener->isEnabled());
    back();
    advance(0.2 + 0.1);
    EXPECT_EQ(play(), nullptr);  // leaving for the home screen
    advance(0.3);
    ASSERT_NE(engine.director().getRunningScene(), nullptr);
    EXPECT_EQ(engine.director().getRunningScene()->getChildren().front()->className(), "Main_Screen");
}

TEST_F(PopupTest, BackKeyTableOverTheEndPopups) {
    // leaves is true where the key goes to the home screen and false where it just closes the
    // popup.
    struct Row { int open; bool leaves; };
    for (Row r : {Row{kTagLevelComplete, true}, Row{kTagOutOfMoves, true}, Row{kTagFreeCoins, false},
                  Row{kTagVideoError, false}, Row{kTagRateUs, false}}) {
        Play_Area_Demo* p = startLevel(2, 12, 0);
        advance(1.6);
        switch (r.open) {
        case kTagLevelComplete: p->Level_Complated_Popup(); break;
        case kTagOutOfMoves: p->Create_Out_Of_Move_Popup(); break;
        case kTagFreeCoins: p->Create_Free_Coin(); break;
        case kTagVideoError: p->Create_Video_Error(); break;
        case kTagRateUs: p->Create_Rate_Us(); break;
        }
        back();
        advance(0.4);
        EXPECT_EQ(play() == nullptr, r.leaves) << r.open;
        // When the key leaves, the play scene is gone, so the popup is looked for only in the
        // other rows.
        if (!r.leaves) {
            EXPECT_FALSE(open(r.open)) << r.open;
        }
        // Gives the change to the home screen time to finish before the next row starts a level.
        advance(0.5);
    }
}

TEST_F(PopupTest, ARewardFromAnotherThreadPaysOnce) {
    videoReady();
    Play_Area_Demo* p = startLevel(2, 12, 0);
    p->Create_Free_Coin();
    tapPopupButton(kTagFreeCoins, kButtonVideo);
    advance(0.3);
    std::thread a([] { host::deliver("rewardAdShowDone", {}); });
    std::thread b([] { host::deliver("rewardAdShowDone", {}); });
    // Both threads are joined before time moves on, so the two reports are in when the scene next
    // runs. The balance must be 100, not 200.
    a.join();
    b.join();
    advance(3);
    EXPECT_EQ(coins(), 100);
    EXPECT_FALSE(p->isScheduled("Get_Rewards_Ads"));
}

TEST_F(PopupTest, FreeCoinsClosedBeforeTheVideoStartsAsksNothing) {
    videoReady();
    Play_Area_Demo* p = startLevel(2, 12, 0);
    advance(1.6);
    p->Create_Free_Coin();
    tapPopupButton(kTagFreeCoins, kButtonVideo);
    // back() runs a single frame after the tap, so the popup goes before the delayed request is
    // due.
    back();  // the back key closes the popup during the short delay before the video
    advance(1);
    EXPECT_EQ(hostCalls.countOf("showRewardAd"), 0);
    // A report that arrives although no video was asked for must pay nothing.
    hostReports("rewardAdShowDone");
    advance(3);
    EXPECT_EQ(coins(), 0);
}

// --- coin flights --------------------------------------------------------------------------------

TEST_F(PopupTest, CoinLabelsShowTheNewBalanceAfterOnePointSixSeconds) {
    // The second row ends at 123456800, nine digits, for which the label shrinks to 0.85. The
    // first ends at 60 and keeps scale 1.
    struct Row { int balance; float scale; };
    for (Row r : {Row{40, 1.0f}, Row{123456780, 0.85f}}) {
        Play_Area_Demo* p = startLevel(2, 12, r.balance);
        // The new balance is stored before the flight starts, while the label must keep its old
        // text until the coins land.
        store().setIntegerForKey(store_key::Coin_Count, r.balance + 20);
        const std::string before = p->Hud.Coin_Label->getString();
        p->Diamond_Effets();
        // The change is caught between two frames before 1.6 s (about 1.567) and one frame after
        // it (about 1.617), so a shift of a few frames fails the test.
        advance(1.6 - 2.0 / 60);
        EXPECT_EQ(p->Hud.Coin_Label->getString(), before);
        advance(3.0 / 60);
        EXPECT_EQ(p->Hud.Coin_Label->getString(), std::to_string(r.balance + 20));
        EXPECT_FLOAT_EQ(p->Hud.Coin_Label->getScale(), r.scale) << r.balance;
    }
}

TEST_F(PopupTest, ANewFlightReplacesTheCoinsOfTheLastOne) {
    Play_Area_Demo* p = startLevel(2, 12, 0);
    auto coinsOnScene = [&] {
        int n = 0;
        for (eng::Node* child : p->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(child); s && s->getTextureFile() == "Level_Screen_Effts_Coin.png") ++n;
        return n;
    };
    p->Diamond_Effets();
    advance(0.2);
    p->Diamond_Effets();
    // No frame runs between the second call and this count, so the first flight's coins must be
    // removed at once: 12, not 24.
    EXPECT_EQ(coinsOnScene(), 12);
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(p->Coins.Coin_Fly_Sprite[k]->getLocalZOrder(), 25);
        // Each coin has its own point within a box 60 wide and 20 high, so ranges are checked, not
        // exact values.
        EXPECT_GE(p->Coins.Coin_Fly_Point[k].x, 290);
        EXPECT_LE(p->Coins.Coin_Fly_Point[k].x, 350);
        EXPECT_GE(p->Coins.Coin_Fly_Point[k].y, 520);
        EXPECT_LE(p->Coins.Coin_Fly_Point[k].y, 540);
    }
    advance(2);
    // They end on the top panel's coin counter, 40 units to its left, and stay there at scale 0.
    const eng::Vec2 counter = p->Hud.Upper_Coin_Icon->getWorldPosition();
    for (int k = 0; k < 12; ++k) {
        EXPECT_FLOAT_EQ(p->Coins.Coin_Fly_Sprite[k]->getScale(), 0);
        // World positions are compared because coins and counter have different parents. The coins
        // are children of the scene itself.
        EXPECT_TRUE(p->Coins.Coin_Fly_Sprite[k]->getWorldPosition().nearlyEquals(counter + eng::Vec2{-40, 0}, 0.5f)) << k;
    }
}

TEST_F(PopupTest, CoinsFlyToTheCounterOfTheTopmostPopup) {
    struct Row { int popup; };
    for (Row r : {Row{kTagLevelComplete}, Row{kTagFreeCoins}}) {
        Play_Area_Demo* p = startLevel(2, 12, 0);
        if (r.popup == kTagLevelComplete) p->Level_Complated_Popup();
        else p->Create_Free_Coin();
        // The popup gets a second to finish opening before the coins set off for its counter.
        advance(1);
        p->Diamond_Effets();
        advance(2);
        eng::Node* counter = popupButton(r.popup, kTagCoinCounter);
        ASSERT_NE(counter, nullptr);
        EXPECT_TRUE(p->Coins.Coin_Fly_Sprite[0]->getWorldPosition().nearlyEquals(counter->getWorldPosition() + eng::Vec2{-40, 0}, 0.5f))
            << r.popup;
    }
}

TEST_F(PopupTest, StoreButtonLaysTheShopOverSettingsAndTheBackKeyClosesIt) {
    Play_Area_Demo* p = withSettings(30);
    tapPopupButton(kTagSettings, kButtonStore);
    ASSERT_TRUE(open(kTagShopPanel));
    EXPECT_EQ(p->getChildByTag(kTagShopPanel)->getLocalZOrder(), 20);
    // While the shop is open the play scene leaves every touch to it.
    advance(0.5);
    // Aimed at the music button under the shop. If the touch got through, MUSIC would turn false.
    tapNode(popupButton(kTagSettings, kButtonMusic));
    EXPECT_TRUE(MUSIC);
    advance(1.6);
    back();
    EXPECT_FALSE(open(kTagShopPanel));
    EXPECT_TRUE(open(kTagSettings));
    frames(2);
    EXPECT_FALSE(Check_Shop_Open);  // the frame update has redrawn the coin label
    EXPECT_EQ(p->Hud.Coin_Label->getString(), "30");
    // Closing the shop starts the back key's guard too: the frame in back(), two more and the 0.3
    // s below come to about 0.35 s.
    EXPECT_FALSE(p->Stage.Key_Listener->isEnabled());
    advance(0.3);
    EXPECT_TRUE(p->Stage.Key_Listener->isEnabled());
}
