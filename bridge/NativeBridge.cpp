// NativeBridge's store accessors, host operations and the level and background counters.
#include "bridge/NativeBridge.h"

#include "app/globals.h"
#include "app/screen_support.h"
#include "app/store_keys.h"
#include "engine/engine.h"
#include "host/host.h"
#include "play/outcome_rules.h"

namespace {
// Null until the first getInstance and again after destroyInstance, which gives back the reference
// taken by `new`.
NativeBridge* g_bridge = nullptr;
}

NativeBridge* NativeBridge::getInstance() {
    // The pointer is set before init runs, so a getInstance call made during init would get this
    // same object.
    if (!g_bridge) {
        g_bridge = new NativeBridge();
        g_bridge->init();
    }
    return g_bridge;
}

bool NativeBridge::init() { return eng::Layer::init(); }

// The next getInstance builds a new bridge with Told_Not_Saved false, so a store that is still
// failing is announced again.
void NativeBridge::destroyInstance() {
    if (g_bridge) g_bridge->release();
    g_bridge = nullptr;
}

void NativeBridge::Flush_Store() {
    eng::Store& store = eng::store();
    store.flush();
    NativeBridge* bridge = getInstance();
    if (!store.writeFailing()) {
        bridge->Told_Not_Saved = false;  // saving works again: a later failure is news
        return;
    }
    if (bridge->Told_Not_Saved) return;
    // Once per run of failed writes; the store itself logs once and tries again at every write.
    bridge->Told_Not_Saved = Show_Notice(kNotSavedText, 4.0f) != nullptr;
    // A null from Show_Notice means nothing was shown, so one more try waits in the main queue,
    // which the director drains after the frame's scheduler tick.
    if (!bridge->Told_Not_Saved)
        eng::mainQueue().post([] {
            // The bridge is looked up again, not captured, because destroyInstance may run before
            // the queue does.
            NativeBridge* b = getInstance();
            // Several writes in one frame can each queue a retry; the first that shows the notice
            // sets the flag and the rest do nothing. A store that has recovered meanwhile shows
            // none.
            if (!b->Told_Not_Saved && eng::store().writeFailing())
                b->Told_Not_Saved = Show_Notice(kNotSavedText, 4.0f) != nullptr;
        });
}

void NativeBridge::SetUserDefaultInt(std::string key, int value) {
    eng::store().setIntegerForKey(key, value);
    Flush_Store();
}

void NativeBridge::SetUserDefaultBool(std::string key, bool value) {
    eng::store().setBoolForKey(key, value);
    Flush_Store();
}

void NativeBridge::SetUserDefaultFloat(std::string key, float value) {
    eng::store().setFloatForKey(key, value);
    Flush_Store();
}

void NativeBridge::SetUserDefaultString(std::string key, std::string value) {
    eng::store().setStringForKey(key, value);
    Flush_Store();
}

int NativeBridge::GetUserDefaultInt(std::string key) { return eng::store().getIntegerForKey(key); }
bool NativeBridge::GetUserDefaultBool(std::string key) { return eng::store().getBoolForKey(key); }
float NativeBridge::GetUserDefaultFloat(std::string key) { return eng::store().getFloatForKey(key); }
std::string NativeBridge::GetUserDefaultString(std::string key) {
    return eng::store().getStringForKey(key);
}

int NativeBridge::AddUserDefaultInt(std::string key, int gain) {
    // A key never written counts from 0, so a gain of 5 stores and returns 5.
    int value = outcome::addToCounter(GetUserDefaultInt(key), gain);
    SetUserDefaultInt(key, value);
    return value;
}

bool NativeBridge::InternetConnected() {
    eng::log("Internet Connected Chack");
    return host::callBool(host::kAppActivity, "internetConnected", "()Z");
}

void NativeBridge::ExitGame() { host::callVoid(host::kAppActivity, "exitGame", "()V"); }

void NativeBridge::SoundOn() {
    // A channel that is switched off keeps its present volume, so after SoundOff it stays near
    // silent.
    if (MUSIC) eng::audio().setBackgroundMusicVolume(kMusicVolumeOn);
    if (SFX) eng::audio().setEffectsVolume(kEffectsVolumeOn);
}

void NativeBridge::SoundOff() {
    // Only volumes change and the music is not stopped, which is why SoundOn needs no restart.
    eng::audio().setBackgroundMusicVolume(kMusicVolumeOff);
    eng::audio().setEffectsVolume(kEffectsVolumeOff);
}

int Refresh_Count_Level() {
    int level = NativeBridge::GetUserDefaultInt(store_key::Count_Level);
    // 137 passes through unchanged and 138 becomes 50. The store is written only on this wrap;
    // other calls just read it.
    if (level == 138) {
        level = 50;
        NativeBridge::SetUserDefaultInt(store_key::Count_Level, level);
    }
    Which_Level = level;
    return level;
}

int Advance_Count_Bg() {
    int bg = outcome::addToCounter(NativeBridge::GetUserDefaultInt(store_key::Count_Bg), 1);
    // Stored values run 0, 1, 2, 1, 2: the 3 is never stored, and 0 is seen only before the first
    // call.
    if (bg == 3) bg = 1;
    NativeBridge::SetUserDefaultInt(store_key::Count_Bg, bg);
    return bg;
}
