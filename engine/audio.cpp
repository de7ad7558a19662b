// Audio: keeps the state the game can query (music file, loop, volumes, effects played) and
// passes every call to the backend with the file's full path from the search paths.
#include "engine/audio.h"

#include <algorithm>
#include <set>

#include "engine/backend.h"
#include "engine/device.h"
#include "engine/engine.h"

namespace eng {

namespace {

// A sound that is nowhere on the search paths is a content fault: say so once per name, and
// still hand the bare name on so that the record of what was asked stays complete.
std::string soundPath(const std::string& file) {
    if (!Engine::exists()) return file;
    std::string full = Engine::current().files().fullPathForFilename(file);
    if (!full.empty()) return full;
    if (Engine::current().firstReport("audio\n" + file)) logPrint(LogPriority::Warn, "audio", "no sound file \"%s\"", file.c_str());
    return file;
}

float clampVolume(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    musicFile_ = file;
    musicLoop_ = loop;
    musicPlaying_ = true;
    if (backend_) backend_->musicPlay(soundPath(file), loop);
}

void Audio::stopBackgroundMusic() {
    musicPlaying_ = false;
    if (backend_) backend_->musicStop();
}

void Audio::setBackgroundMusicVolume(float v) {
    musicVolume_ = clampVolume(v);
    if (backend_) backend_->musicSetVolume(musicVolume_);
}

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 is never an id
    // The record is for tests and tools; a long session must not keep every effect it ever played.
    if (played_.size() >= kPlayedKeep * 2) played_.erase(played_.begin(), played_.begin() + kPlayedKeep);
    played_.push_back(file);
    if (backend_) backend_->effectPlay(id, soundPath(file), loop, clampVolume(gain));
    return id;
}

void Audio::stopEffect(unsigned id) {
    if (backend_) backend_->effectStop(id);
}

void Audio::setEffectsVolume(float v) {
    effectsVolume_ = clampVolume(v);
    if (backend_) backend_->effectsSetVolume(effectsVolume_);
}

void Audio::end() {
    musicPlaying_ = false;
    if (backend_) backend_->audioEnd();
}

}  // namespace eng
