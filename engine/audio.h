// Audio: one looping background music and short effects with ids. Every call is recorded (the
// simulator and tests read the record) and passed to the backend, which makes the sound.
#pragma once
#include <string>
#include <vector>

namespace eng {

class Backend;

class Audio {
public:
    explicit Audio(Backend* backend) : backend_(backend) {}
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    const std::string& getMusicFile() const { return musicFile_; }
    bool isMusicLooping() const { return musicLoop_; }
    bool isMusicPlaying() const { return musicPlaying_; }

    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                        float gain = 1);
    void stopEffect(unsigned id);
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return effectsVolume_; }
    // The effects played, oldest first: at least the last kPlayedKeep of them, never more than twice that.
    static constexpr size_t kPlayedKeep = 1000;
    const std::vector<std::string>& playedEffects() const { return played_; }
    void end();  // stops everything (the delegate's destruction)

private:
    Backend* backend_;
    std::string musicFile_;
    bool musicLoop_ = false, musicPlaying_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
    unsigned nextId_ = 1;
    std::vector<std::string> played_;
};

}  // namespace eng
