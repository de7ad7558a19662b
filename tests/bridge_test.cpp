// NativeBridge: typed store accessors written through at once, the level and background
// counters, the host operations and the AppActivity callbacks.
#include "app/store_keys.h"
#include "tests/bridge_fixture.h"

namespace {

using BridgeTest = BridgeFixture;

// The fixture gives each test a new memory store, so no key here has been written and each getter
// must fall back to the zero of its type.
TEST_F(BridgeTest, AbsentKeysReadAsZeroValues) {
    EXPECT_EQ(NativeBridge::GetUserDefaultInt(store_key::Coin_Count), 0);
    EXPECT_FALSE(NativeBridge::GetUserDefaultBool(store_key::isMUSIC));
    EXPECT_EQ(NativeBridge::GetUserDefaultFloat(store_key::AdScale), 0.0f);
    EXPECT_EQ(NativeBridge::GetUserDefaultString("bannerAd_0"), "");
}

// Each case pairs a setter with a reader of the same key. The flush count is taken again before
// each write because the cases share one store, and before + 1 rejects both a setter that leaves
// the value unflushed and one that flushes twice. 0.75 has an exact binary form, so the float can
// be compared with ==.
TEST_F(BridgeTest, EveryWriteIsFlushedAtOnce) {
    struct Case { const char* name; std::function<void()> write; std::function<bool()> holds; };
    const Case cases[] = {
        {"int", [] { NativeBridge::SetUserDefaultInt(store_key::Coin_Count, 250); },
         [] { return NativeBridge::GetUserDefaultInt(store_key::Coin_Count) == 250; }},
        {"bool", [] { NativeBridge::SetUserDefaultBool(store_key::isSFX, true); },
         [] { return NativeBridge::GetUserDefaultBool(store_key::isSFX); }},
        {"float", [] { NativeBridge::SetUserDefaultFloat(store_key::AdScale, 0.75f); },
         [] { return NativeBridge::GetUserDefaultFloat(store_key::AdScale) == 0.75f; }},
        {"string", [] { NativeBridge::SetUserDefaultString("FullAd_0", "UNITY"); },
         [] { return NativeBridge::GetUserDefaultString("FullAd_0") == "UNITY"; }},
    };
    for (const Case& c : cases) {
        int before = store().flushCount();
        c.write();
        EXPECT_EQ(store().flushCount(), before + 1) << c.name;
        EXPECT_TRUE(c.holds()) << c.name;
    }
}

// The stored number is put in directly and Refresh_Count_Level must return it, publish it in
// Which_Level and leave it in the store. 137 is the highest case that passes unchanged; 138
// becomes 50 in all three places, and a stored 50 then stays 50.
TEST_F(BridgeTest, LevelCounterWrapsFrom138To50) {
    struct Case { int stored; int level; int after; };
    for (Case c : {Case{1, 1, 1}, Case{137, 137, 137}, Case{138, 50, 50}, Case{50, 50, 50}}) {
        store().setIntegerForKey(store_key::Count_Level, c.stored);
        EXPECT_EQ(Refresh_Count_Level(), c.level) << c.stored;
        EXPECT_EQ(Which_Level, c.level) << c.stored;
        EXPECT_EQ(store().getIntegerForKey(store_key::Count_Level), c.after) << c.stored;
    }
}

// The counter's key is absent at first, so the first call must give 1; five calls show the step
// back from 2 to 1 twice.
TEST_F(BridgeTest, BackgroundCounterRunsOneTwoOne) {
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) seen.push_back(Advance_Count_Bg());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 2, 1}));
}

TEST_F(BridgeTest, InternetConnectedAsksTheHostAndLogs) {
    struct Case { const char* name; bool missing; bool answer; bool expected; };
    // In the "absent" case the scripted answer is true but the method is missing, so a false
    // result can only come from the missing method.
    for (Case c : {Case{"online", false, true, true}, Case{"offline", false, false, false},
                   Case{"absent", true, true, false}}) {
        eng::clearLog();
        scripted.setAnswer("internetConnected", c.answer);
        scripted.setMissing("internetConnected", c.missing);
        EXPECT_EQ(NativeBridge::InternetConnected(), c.expected) << c.name;
        ASSERT_FALSE(eng::logLines().empty());
        EXPECT_EQ(eng::logLines().back().text, "Internet Connected Chack") << c.name;
    }
    // The call to the missing method is recorded too, hence three entries. In JNI notation "()Z"
    // takes no arguments and returns a boolean.
    auto recorded = scripted.calls();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].cls, host::kAppActivity);
    EXPECT_EQ(recorded[0].signature, "()Z");
}

TEST_F(BridgeTest, ExitGameCallsTheHostAndAnAbsentMethodIsSkipped) {
    NativeBridge::ExitGame();
    scripted.setMissing("exitGame");
    NativeBridge::ExitGame();
    auto recorded = scripted.calls();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].method, "exitGame");
    EXPECT_EQ(recorded[0].signature, "()V");
    EXPECT_FALSE(recorded[1].found);
}

TEST_F(BridgeTest, SoundCallbacksSetVolumesByTheSwitches) {
    // The "on" cases send soundOff first, so the volumes seen afterwards were set by soundOn and
    // not left from the start. Off means a very low volume, not zero, and applies even with both
    // switches on.
    struct Case { const char* name; bool music, sfx; std::vector<const char*> calls; float musicVolume, effectsVolume; };
    const Case cases[] = {
        {"off twice", true, true, {"soundOff", "soundOff"}, 0.0001f, 0.001f},
        {"on, both switched on", true, true, {"soundOff", "soundOn"}, 0.12f, 1.0f},
        {"on, music off", false, true, {"soundOff", "soundOn"}, 0.0001f, 1.0f},
        {"on, effects off", true, false, {"soundOff", "soundOn"}, 0.12f, 0.001f},
    };
    for (const Case& c : cases) {
        // The switches are globals that soundOn chooses the volumes by, so they must be set before
        // the callbacks are delivered.
        MUSIC = c.music;
        SFX = c.sfx;
        for (const char* name : c.calls) callback(name);
        EXPECT_FLOAT_EQ(engine->audio().getBackgroundMusicVolume(), c.musicVolume) << c.name;
        EXPECT_FLOAT_EQ(engine->audio().getEffectsVolume(), c.effectsVolume) << c.name;
    }
}

TEST_F(BridgeTest, ReviewDoneIsStoredAndOverwritten) {
    callback("IsReviewDone", {true});
    EXPECT_TRUE(store().getBoolForKey(store_key::Is_Review_Done));
    callback("IsReviewDone", {false});
    // An absent key also reads as false, so hasKey is what shows that the false was really stored.
    EXPECT_TRUE(store().hasKey(store_key::Is_Review_Done));
    EXPECT_FALSE(store().getBoolForKey(store_key::Is_Review_Done));
    // No state is checked after this one; callback() itself asserts that the host's delivery finds
    // a receiver.
    callback("shareComplate");
}

}  // namespace
