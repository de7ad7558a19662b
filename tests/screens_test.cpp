// Splash, home and shop screens on the headless engine with the shipped assets.
#include <set>

#include "app/SplaceScreen.h"
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "play/Play_Area_Demo.h"
#include "play/outcome_rules.h"
#include "bridge/NativeBridge.h"
#include "game_fixture.h"
#include "host/desktop/desktop_host.h"
#include "screens/Main_Screen.h"
#include "screens/Shop_Screen.h"
#include "screens/banner_strip.h"

namespace {

// Remembers which keys were present at every flush: shows the order of the first-launch writes.
struct SnapshotStore : eng::MemoryStore {
    // Holds one set per flush, oldest first. Only the key names are kept, so a test can tell what
    // was present at a flush but not the value it had.
    std::vector<std::set<std::string>> snapshots;
    // The base flush runs first, so each snapshot shows the entries as they stand once that flush
    // has returned.
    void flush() override {
        eng::MemoryStore::flush();
        std::set<std::string> keys;
        for (auto& [k, v] : entries()) keys.insert(k);
        snapshots.push_back(keys);
    }
};

// The first-launch case compares this set for equality after taking out the ad keys, so a new
// default must be added here or that case fails.
const std::set<std::string> kFirstLaunchKeys = {
    store_key::Is_Review_Done, store_key::isGameLaunchFirstTime, store_key::FirstTimeRateUs, store_key::isMUSIC, store_key::isSFX, store_key::isVIBRATE,
    store_key::Count_Level, store_key::Display_Level, store_key::Coin_Count, store_key::Check_Theam, store_key::Is_Demo_Game};

// A test that needs stored values must write them before calling home(), because the launch reads
// the switches and the level from the store.
struct ScreensTest : GameTest {
    // Launch and wait out the splash and its fade.
    Main_Screen* home() {
        launch();
        // 4.5 s of splash, 0.5 s of fade and 0.1 s to spare: 5.1 s in all, which leaves the home
        // screen only just arrived. Cases that tap its buttons advance further first.
        advance(4.5 + 0.5 + 0.1);
        // Gives null when the layer on show is not the home screen, so a test should assert the
        // result before using it.
        return dynamic_cast<Main_Screen*>(mainLayer());
    }
    // Adds one for each recorded host call with exactly this name. The record includes the launch,
    // so a test that cares only about later calls clears it first.
    int count(const std::string& method) {
        int n = 0;
        for (auto& c : scripted.calls()) n += c.method == method;
        return n;
    }
};

TEST_F(ScreensTest, FirstLaunchWritesTheElevenDefaultsWithTheMarkerLast) {
    // The engine takes ownership on the next line; the raw pointer is kept only to read the
    // entries and snapshots afterwards. The store must be in place before launch(), or the
    // first-launch writes would go to another one.
    auto* store = new SnapshotStore();
    engine.setStore(std::unique_ptr<eng::Store>(store));
    launch();
    EXPECT_EQ(sceneName(), "SplaceScreen");
    std::set<std::string> keys;
    for (auto& [k, v] : store->entries()) keys.insert(k);
    // The ad settings may be stored during the launch too, but they are not among the eleven
    // defaults, so they are removed before the comparison.
    keys.erase(store_key::AdScale);
    for (const char* ad : {store_key::SECOND_AFTER_AD, store_key::BannerAdUserDefalt, store_key::FullAdUserDefalt, store_key::RewardAdUserDefalt})
        keys.erase(ad);
    // The numbered ad keys are matched by their beginning, as the number varies: rfind(prefix, 0)
    // == 0 holds for a key such as bannerAd_1 and not for one that has the prefix further in.
    std::erase_if(keys, [](const std::string& k) {
        return k.rfind("bannerAd_", 0) == 0 || k.rfind("FullAd_", 0) == 0 || k.rfind("RewardAd_", 0) == 0;
    });
    // Equality works both ways: a default that was not written fails, and so does an unexpected
    // extra key.
    EXPECT_EQ(keys, kFirstLaunchKeys);
    EXPECT_EQ(storedInt(store_key::Count_Level), 1);
    EXPECT_EQ(storedInt(store_key::Display_Level), 1);
    EXPECT_EQ(storedInt(store_key::Coin_Count), 0);
    EXPECT_EQ(storedInt(store_key::Check_Theam), 1);
    EXPECT_TRUE(storedBool(store_key::isMUSIC) && storedBool(store_key::isSFX) && storedBool(store_key::isVIBRATE));
    EXPECT_TRUE(storedBool(store_key::Is_Demo_Game));
    EXPECT_FALSE(storedBool(store_key::FirstTimeRateUs) || storedBool(store_key::Is_Review_Done));
    EXPECT_TRUE(MUSIC && SFX && VIBRATE);
    // A kill after any flush that already holds the marker must find every default in place.
    for (auto& snap : store->snapshots) {
        // A flush without the marker may hold only part of the defaults: the next launch would
        // still count as the first one and write them. From the marker on, nothing would fill a
        // gap.
        if (!snap.count(store_key::isGameLaunchFirstTime)) continue;
        for (auto& k : kFirstLaunchKeys) EXPECT_TRUE(snap.count(k)) << k << " missing when the marker was durable";
    }
    EXPECT_EQ(engine.audio().getMusicFile(), "main_bg.mp3");
    EXPECT_TRUE(engine.audio().isMusicLooping());
    // The track is set and looping but silent at this point, although MUSIC is already true.
    EXPECT_FLOAT_EQ(engine.audio().getBackgroundMusicVolume(), 0);
}

TEST_F(ScreensTest, LaterLaunchKeepsStoredSwitchesAndDoesNotRewriteDefaults) {
    // The marker makes this a later launch. One switch is stored off, one on and one not at all,
    // so a value that was read can be told from a default that was written.
    engine.store().setBoolForKey(store_key::isGameLaunchFirstTime, true);
    engine.store().setBoolForKey(store_key::isMUSIC, false);
    engine.store().setBoolForKey(store_key::isSFX, true);
    Main_Screen* screen = home();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(MUSIC);
    EXPECT_TRUE(SFX);
    EXPECT_FALSE(VIBRATE);  // never written: reads false
    // Reading an absent coin count gives 0, the same as a stored 0, so only hasKey shows that the
    // defaults were not written again.
    EXPECT_FALSE(engine.store().hasKey(store_key::Coin_Count));
    EXPECT_FALSE(engine.store().hasKey(store_key::Count_Level));
    EXPECT_EQ(NativeBridge::GetUserDefaultInt(store_key::Coin_Count), 0);
    // Music that is switched off still plays, at volume 0; the switch does not stop the track.
    EXPECT_TRUE(engine.audio().isMusicPlaying());
    EXPECT_FLOAT_EQ(engine.audio().getBackgroundMusicVolume(), 0);  // music off at start-up: 0
    EXPECT_EQ(screen->Music_Btn->getTextureFile(), "MS_Music_Off.png");
    EXPECT_EQ(screen->Sound_Btn->getTextureFile(), "MS_Sound_On.png");
}

TEST_F(ScreensTest, SplashHandsOverToHomeAfterFourAndAHalfSeconds) {
    // The scripted host answers false by default, and offline no banner is requested, so the count
    // after the splash would stay at 0.
    scripted.setAnswer("internetConnected", true);
    launch();
    // 4.4 s and then 4.6 s lie on either side of the 4.5 s splash: the first check sees it still
    // standing, the second finds the fade under way.
    advance(4.4);
    EXPECT_EQ(sceneName(), "SplaceScreen");
    EXPECT_EQ(count("ShowBannerAdShow"), 0);
    advance(0.2);
    EXPECT_EQ(engine.director().getRunningScene(), nullptr);  // fading
    EXPECT_GE(count("ShowBannerAdShow"), 1);
    advance(0.5);
    EXPECT_EQ(sceneName(), "Main_Screen");
    EXPECT_EQ(count("Dummy_Activity_Call"), 0);
}

TEST_F(ScreensTest, HomeWrapsOnlyLevel138To50) {
    // 137 and 139 are the neighbours of the one level that wraps, so a rule written as "from 138
    // on" or "up to 138" would fail here.
    struct Case { int stored, expected; } cases[] = {{138, 50}, {137, 137}, {139, 139}, {1, 1}};
    for (auto c : cases) {
        // Every round launches again, so the previous game is ended before the store is filled for
        // the next one.
        End_Game_Process();
        engine.store().setIntegerForKey(store_key::Count_Level, c.stored);
        engine.store().setBoolForKey(store_key::isGameLaunchFirstTime, true);
        home();
        EXPECT_EQ(storedInt(store_key::Count_Level), c.expected) << c.stored;
        // The wrapped number has to reach the global as well as the store, or the two would name
        // different levels.
        EXPECT_EQ(Which_Level, c.expected) << c.stored;
    }
}

TEST_F(ScreensTest, HomeLayoutPopsButtonsAndShowsTheBalance) {
    engine.store().setBoolForKey(store_key::isGameLaunchFirstTime, true);
    engine.store().setIntegerForKey(store_key::Coin_Count, 345);
    Main_Screen* screen = home();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Coin_Label->getString(), "345");
    EXPECT_EQ(screen->Coin_Label->getFontFile(), "POETSENONE.ttf");
    // The title is checked at its resting place, so the entrance movement needs time to end first.
    advance(1.0);
    EXPECT_TRUE(screen->Title->getPosition().nearlyEquals(viewPoint(320, 799), 0.01f));
    for (eng::Node* b : {screen->Play_Btn, screen->More_Btn, screen->Rate_Btn, screen->Shop_Btn,
                         screen->Sound_Btn, screen->Music_Btn, screen->Coin_Panel})
        EXPECT_GT(b->getContentSize().width, 0) << b->getTag();
    eng::Node* strip = screen->getChildByTag(kBannerStripTag);
    ASSERT_NE(strip, nullptr);
    // This only ties the strip to the function; the heights themselves are checked in the next
    // case.
    EXPECT_FLOAT_EQ(strip->getContentSize().height, bannerStripHeight());
    EXPECT_FLOAT_EQ(strip->getGlobalZOrder(), 1);
}

TEST_F(ScreensTest, BannerBandHeightFollowsTheDevice) {
    // The two tall rows share a difference of 40 but expect 95 on Android and 125 elsewhere, so
    // the platform counts too. The two Android rows that are not tall differ only in the pad flag:
    // 80 against 85.
    struct Case { bool android, tall, pad; float longDiff, expected; } cases[] = {
        {true, true, false, 40, 95}, {true, false, true, 0, 80}, {false, true, false, 40, 125},
        {true, false, false, 0, 85}};
    screenSize = {640, 1136};
    for (auto c : cases) {
        // All four globals are set for each row, so no row inherits a flag from the one before.
        isAndroid = c.android; isiPhoneX = c.tall; isPad = c.pad; LongdeviceScaleYDiff = c.longDiff;
        EXPECT_FLOAT_EQ(bannerStripHeight(), c.expected);
    }
}

TEST_F(ScreensTest, SoundAndMusicTogglesStoreTheirStateAndSoundOnlyWhenSwitchingOn) {
    Main_Screen* screen = home();
    advance(1.0);
    // Counts every click sound played so far, so the checks compare with a baseline taken before
    // the first tap.
    auto taps = [&] {
        int n = 0;
        for (auto& e : engine.audio().playedEffects()) n += e == "button_common.mp3";
        return n;
    };
    int before = taps();
    tapNode(screen->Sound_Btn);
    EXPECT_FALSE(SFX);
    EXPECT_FALSE(storedBool(store_key::isSFX));
    // Switching off leaves a tiny volume, 0.001 for effects and 0.0001 for music, not the 0 that
    // the music has at start-up. A check for exactly 0 would fail after a toggle.
    EXPECT_FLOAT_EQ(engine.audio().getEffectsVolume(), 0.001f);
    EXPECT_EQ(taps(), before);
    EXPECT_EQ(screen->Sound_Btn->getTextureFile(), "MS_Sound_Off.png");
    advance(0.3);
    tapNode(screen->Sound_Btn);
    EXPECT_TRUE(SFX);
    EXPECT_TRUE(storedBool(store_key::isSFX));
    // One more than the baseline after two taps: switching off was silent and only switching on
    // clicked.
    EXPECT_EQ(taps(), before + 1);

    tapNode(screen->Music_Btn);
    EXPECT_FALSE(MUSIC);
    EXPECT_FLOAT_EQ(engine.audio().getBackgroundMusicVolume(), 0.0001f);
    advance(0.3);
    tapNode(screen->Music_Btn);
    EXPECT_TRUE(MUSIC);
    EXPECT_TRUE(storedBool(store_key::isMUSIC));
    EXPECT_FLOAT_EQ(engine.audio().getBackgroundMusicVolume(), 0.12f);
}

TEST_F(ScreensTest, BackKeyIsIgnoredForASecondAndAHalfThenExits) {
    // home() returns about 0.1 s after the fade, so the first press falls inside the blocked time.
    home();
    backKey();
    EXPECT_EQ(count("exitGame"), 0);
    advance(1.5);
    backKey();
    EXPECT_EQ(count("exitGame"), 1);
    backKey();  // blocked for 1 s after asking the host
    EXPECT_EQ(count("exitGame"), 1);
    advance(1.0);
    backKey();
    EXPECT_EQ(count("exitGame"), 2);
}

TEST_F(ScreensTest, ShopOpensOverHomeAndClosingRefreshesTheBalanceNextFrame) {
    Main_Screen* screen = home();
    advance(1.0);
    tapNode(screen->Shop_Btn);
    auto* shop = dynamic_cast<Shop_Screen*>(screen->getChildByTag(kTagShopPanel));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), 100);
    EXPECT_EQ(engine.audio().playedEffects().back(), "Popup_Open.mp3");
    // The home ignores touches while the shop is open.
    tapNode(screen->Sound_Btn);
    // The sound was on from the first launch, so it would read false if the tap had reached the
    // button under the shop.
    EXPECT_TRUE(SFX);

    engine.store().setIntegerForKey(store_key::Coin_Count, 777);  // the balance changed behind the labels
    tap(shop->Panel->convertToWorldSpace(shop->Panel->getPosition()));  // not the close button
    // A running action on the shop is the sign that it is closing, so this shows that a tap on the
    // panel does not start the close.
    EXPECT_FALSE(shop->isRunningActions());
    tapNode(shop->Close_Btn);
    EXPECT_TRUE(shop->isRunningActions());
    tapNode(shop->Close_Btn);  // during the close animation: nothing more
    advance(0.3);
    EXPECT_EQ(screen->getChildByTag(kTagShopPanel), nullptr);
    EXPECT_FALSE(Check_Shop_Open);
    // The 777 went straight into the store, so the label can show it only if the home screen read
    // the balance again after the close.
    EXPECT_EQ(screen->Coin_Label->getString(), "777");
    // The refresh needs the home screen's update for a moment only; it must be unscheduled again
    // afterwards.
    EXPECT_FALSE(screen->isUpdateScheduled());
}

TEST_F(ScreensTest, BackKeyClosesTheShopNotTheApp) {
    Main_Screen* screen = home();
    // After 1.5 s the home screen's own back key is live. The zero exit count below therefore
    // shows that the shop took the key, not that it was still blocked.
    advance(1.5);
    tapNode(screen->Shop_Btn);
    ASSERT_NE(screen->getChildByTag(kTagShopPanel), nullptr);
    backKey();
    backKey();  // within 0.3 s: ignored
    advance(0.3);
    EXPECT_EQ(screen->getChildByTag(kTagShopPanel), nullptr);
    EXPECT_EQ(count("exitGame"), 0);
}

TEST_F(ScreensTest, ShopOfflineDrawsTheBandWithoutABannerRequest) {
    Main_Screen* screen = home();
    advance(1.0);
    // Drops the calls made by the launch and the home screen, so that the count below belongs to
    // the shop alone.
    scripted.clearCalls();
    tapNode(screen->Shop_Btn);
    auto* shop = screen->getChildByTag(kTagShopPanel);
    ASSERT_NE(shop, nullptr);
    EXPECT_NE(shop->getChildByTag(kBannerStripTag), nullptr);
    EXPECT_EQ(count("initBanner"), 0);  // internetConnected answers false by default
}

// The banner set-up of each screen with a band: "Is_Banner_Visible" first, "internetConnected"
// only when no banner shows, one query each, then the request when online. On the phone's host
// the band stays black offline (still drawn, as the layout reserves it); the desktop host,
// which the web page uses too, leaves it clear.
TEST_F(ScreensTest, EachBandAsksForABannerInTheRulesOrderOnceAndStaysBlackOnThePhone) {
    engine.store().setBoolForKey(store_key::isGameLaunchFirstTime, true);
    engine.store().setIntegerForKey(store_key::Count_Level, 1);
    engine.store().setIntegerForKey(store_key::Display_Level, 1);
    Main_Screen* first = home();
    ASSERT_NE(first, nullptr);
    advance(1.0);
    using Queries = std::vector<std::string>;
    struct Host { const char* name; bool visible, online; Queries asked; bool requested; };
    // Each row lists the exact queries in order. With a banner showing, the connection is not
    // asked about even though the host is online, and nothing is requested.
    const Host hosts[] = {
        {"banner showing", true, true, {"Is_Banner_Visible"}, false},
        // The request itself (the ad network's banner order) checks the connection once more.
        {"online", false, true, {"Is_Banner_Visible", "internetConnected", "initBanner", "internetConnected", "ShowBannerAdShow"}, true},
        {"offline", false, false, {"Is_Banner_Visible", "internetConnected"}, false},
    };
    struct Screen { const char* name; std::function<eng::Node*()> open; };
    // Each entry opens its screen and returns the band, or null if the screen or band is not
    // there, which the assertion in the loop reports.
    const Screen screens[] = {
        {"home", [&]() -> eng::Node* {
             engine.director().replaceScene(Main_Screen::createScene());
             frames(2);
             return mainLayer() ? mainLayer()->getChildByTag(kBannerStripTag) : nullptr;
         }},
        {"shop", [&]() -> eng::Node* {
             auto* screen = dynamic_cast<Main_Screen*>(mainLayer());
             if (!screen) return nullptr;
             // The home buttons need this second before a tap. It passes after the calls were
             // cleared, so a banner query by the waiting home screen would show up in the shop's
             // list.
             advance(1.0);
             tapNode(screen->Shop_Btn);
             auto* shop = screen->getChildByTag(kTagShopPanel);
             return shop ? shop->getChildByTag(kBannerStripTag) : nullptr;
         }},
        {"play", [&]() -> eng::Node* {
             engine.director().replaceScene(Play_Area_Demo::createScene());
             frames(2);
             return mainLayer() ? mainLayer()->getChildByTag(kBannerStripTag) : nullptr;
         }},
    };
    for (const Host& h : hosts) {
        for (const Screen& sc : screens) {
            SCOPED_TRACE(std::string(sc.name) + ", " + h.name);
            auto freshHome = [&] {  // the shop opens from a home screen of its own
                if (std::string(sc.name) != "shop") return;
                engine.director().replaceScene(Main_Screen::createScene());
                frames(2);
            };
            // Must come before clearCalls(), because building this home screen makes banner
            // queries of its own that are not the shop's.
            freshHome();
            scripted.setAnswer("Is_Banner_Visible", h.visible);
            scripted.setAnswer("internetConnected", h.online);
            scripted.clearCalls();
            auto* strip = dynamic_cast<eng::ColorLayer*>(sc.open());
            ASSERT_NE(strip, nullptr);
            Queries asked;
            // Keeps order and repeats and drops unrelated host calls, so a query made twice fails
            // the comparison.
            for (auto& c : scripted.calls())
                if (std::set<std::string>{"Is_Banner_Visible", "internetConnected", "initBanner", "ShowBannerAdShow"}.count(c.method))
                    asked.push_back(c.method);
            EXPECT_EQ(asked, h.asked);
            EXPECT_EQ(count("initBanner") > 0, h.requested);
            EXPECT_EQ(strip->getFillColor().a, 255) << "the phone's band is drawn black";
            if (h.online) continue;
            // Offline on the desktop (and web) host, the band is left clear.
            host::DesktopHostOptions o;
            o.offline = true;
            host::DesktopHost desktop(o);
            host::setHost(&desktop);
            // The shop from the check above is still open on the old home screen, so a new one is
            // needed to open it again under the desktop host.
            freshHome();
            auto* windowStrip = dynamic_cast<eng::ColorLayer*>(sc.open());
            // The desktop host is a local object, so the scripted one is put back before it goes
            // out of scope. It is also done ahead of the assertion, which leaves the test at once
            // on failure and would keep a dangling host.
            host::setHost(&scripted);
            ASSERT_NE(windowStrip, nullptr);
            EXPECT_EQ(windowStrip->getFillColor().a, 0);
        }
    }
}

TEST_F(ScreensTest, PlayButtonOpensThePlaySceneOnceEvenWhenTappedTwice) {
    engine.store().setBoolForKey(store_key::isGameLaunchFirstTime, true);
    engine.store().setIntegerForKey(store_key::Count_Level, 1);
    engine.store().setIntegerForKey(store_key::Display_Level, 1);
    Main_Screen* screen = home();
    advance(1.0);
    tapNode(screen->Play_Btn);
    tapNode(screen->Play_Btn);  // touches are off for 0.25 s
    advance(0.25 + 0.25 + 0.1);
    EXPECT_EQ(sceneName(), "Play_Area_Demo");
}

TEST_F(ScreensTest, MoreGamesAndRateOpenTheirStorePages) {
    Main_Screen* screen = home();
    advance(1.0);
    tapNode(screen->More_Btn);
    advance(0.3);
    tapNode(screen->Rate_Btn);
    auto& urls = engine.device().openedURLs();
    // An assertion, not an expectation, because the lines below index the list; it also shows that
    // each tap opened exactly one page.
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], makerAppsPageURL());
    EXPECT_EQ(urls[1], appStorePageURL());
}

TEST_F(ScreensTest, ShopOverThePlaySceneRefreshesItsCoinLabelOnTheNextFrame) {
    engine.store().setBoolForKey(store_key::isGameLaunchFirstTime, true);
    engine.store().setIntegerForKey(store_key::Count_Level, 2);
    engine.store().setIntegerForKey(store_key::Display_Level, 2);
    engine.store().setIntegerForKey(store_key::Coin_Count, 40);
    Main_Screen* screen = home();
    advance(1.0);
    tapNode(screen->Play_Btn);
    advance(0.25 + 0.25 + 1.6);
    auto* play = dynamic_cast<Play_Area_Demo*>(mainLayer());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->Hud.Coin_Label->getString(), "40");
    play->Open_Shop();
    frames(1);
    auto* shop = dynamic_cast<Shop_Screen*>(play->getChildByTag(kTagShopPanel));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->Coin_Label->getString(), "40");
    // The shop has already shown 40 by now, so the 1234 expected at the end can only come from a
    // new read of the store by the play scene.
    engine.store().setIntegerForKey(store_key::Coin_Count, 1234);  // earned while the shop was open
    advance(0.3);
    tapNode(shop->Close_Btn);
    advance(0.4);
    EXPECT_EQ(play->getChildByTag(kTagShopPanel), nullptr);
    EXPECT_FALSE(Check_Shop_Open);
    EXPECT_EQ(play->Hud.Coin_Label->getString(), "1234");
}

}  // namespace
