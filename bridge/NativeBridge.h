// NativeBridge: the game's typed access to the persistent store (every write flushed at once)
// and its plain host operations (connectivity, exit, the sound switches the host flips).
// A process-wide layer singleton, never added to a scene. Depends on the engine and host/host.h.
#pragma once
#include <string>

#include "engine/node.h"

class NativeBridge : public eng::Layer {
public:
    static NativeBridge* getInstance();  // created on first use
    bool init() override;
    std::string className() const override { return "NativeBridge"; }

    // Persisted keys. A key never written reads as 0, false, 0.0 or "".
    static void SetUserDefaultInt(std::string key, int value);
    static void SetUserDefaultBool(std::string key, bool value);
    static void SetUserDefaultFloat(std::string key, float value);
    static void SetUserDefaultString(std::string key, std::string value);
    static int GetUserDefaultInt(std::string key);
    static bool GetUserDefaultBool(std::string key);
    static float GetUserDefaultFloat(std::string key);
    static std::string GetUserDefaultString(std::string key);
    // Adds `gain` to a stored counter, saturating (outcome::addToCounter), and writes it
    // through; returns the stored value.
    static int AddUserDefaultInt(std::string key, int gain);

    // Host operations.
    static bool InternetConnected();  // host "internetConnected" "()Z"; absent counts as offline
    static void ExitGame();           // host "exitGame" "()V"
    static void SoundOn();            // volumes back to 0.12 / 1.0 for the channels switched on
    static void SoundOff();           // near-silent volumes: music 0.0001, effects 0.001

    // Ends the singleton (the simulator's restart and tests; the game itself never does).
    static void destroyInstance();

protected:
    NativeBridge() = default;

private:
    // Every write: flush, and tell the player once when progress cannot be saved.
    static void Flush_Store();
    bool Told_Not_Saved = false;
};

// The notice shown when the store cannot be written.
inline constexpr const char* kNotSavedText = "Progress Is Not Being Saved";

// The level counter rule: "Count_Level" 138 becomes 50 (written back); returns the value that
// becomes Which_Level. Used by every set-up that loads a level.
int Refresh_Count_Level();

// "Count_Bg" advances on each play-scene set-up; 3 wraps to 1. Returns the stored value.
int Advance_Count_Bg();

// Sound volumes of the game.
inline constexpr float kMusicVolumeOn = 0.12f;
inline constexpr float kMusicVolumeOff = 0.0001f;
inline constexpr float kEffectsVolumeOn = 1.0f;
inline constexpr float kEffectsVolumeOff = 0.001f;
inline constexpr float kBackgroundVolume = 0.001f;  // both channels while the app is away
