// The desktop backend's sound through SDL2_mixer: one looping music stream and effects on
// mixer channels, each effect at the effects volume times its own gain. With no audio device
// (a build machine, --mute) every call is accepted and nothing is heard.
#include <dlfcn.h>

#include <cmath>

#include "engine/device.h"
#include "engine/sdl/sdl_impl.h"

namespace eng {
namespace {

// Plays music and effects through SDL2_mixer, with openAudio() setting the `audio` flag that the
// other methods test before they touch the mixer. Effects are loaded on first use and kept by path
// until closeAudio(). channelOf maps an effect's id to its channel and idOnChannel maps back, with
// 0 for a channel that has no tracked effect; the two are updated together because the mixer
// reuses channels. Volumes are stored even without a device.
constexpr int kChannels = 32;

// Clamping comes after volume and gain are multiplied: 0.5 × 0.5 gives 32 of 128, and 0.8 × 1.5 is
// held at 128.
int mixerVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The sound library SDL loads writes a line to standard error for every step of its failed
// search for a device (eight on a machine without sound); SDL says the same in one error,
// which openAudio logs. Its handle is kept open so that SDL gets the same, quieted library.
void silenceAlsaSearch() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(quietAlsa);
}

}  // namespace

void SdlBackend::Impl::openAudio() {
    silenceAlsaSearch();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logPrint(LogPriority::Info, "sdl", "no sound: %s", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logPrint(LogPriority::Info, "sdl", "no sound: %s", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    idOnChannel.assign(kChannels, 0);
    gainOnChannel.assign(kChannels, 1);
    audio = true;
}

void SdlBackend::Impl::closeAudio() {
    if (!audio) return;
    // Playback halts before the chunks and music are freed, and these are freed while the mixer is
    // still open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music) Mix_FreeMusic(music);
    music = nullptr;
    for (auto& [path, chunk] : chunks) if (chunk) Mix_FreeChunk(chunk);
    chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio = false;
}

void SdlBackend::musicPlay(const std::string& path, bool loop) {
    Impl& m = *impl_;
    if (!m.audio) return;
    if (m.music && m.musicPath != path) {
        Mix_HaltMusic();
        Mix_FreeMusic(m.music);
        m.music = nullptr;
    }
    // The same path reuses the loaded music and restarts it. After a failed load the pointer stays
    // null, so the next call tries again.
    if (!m.music) {
        m.music = Mix_LoadMUS(path.c_str());
        m.musicPath = path;
        if (!m.music) {
            logPrint(LogPriority::Warn, "sdl", "%s: music not played: %s", path.c_str(), Mix_GetError());
            return;
        }
    }
    Mix_VolumeMusic(mixerVolume(m.musicVolume));
    // The music count is the number of plays, so 1 means once; for Mix_PlayChannel it is the
    // number of extra repeats, so there 0 means once.
    Mix_PlayMusic(m.music, loop ? -1 : 1);
}

void SdlBackend::musicStop() {
    if (impl_->audio) Mix_HaltMusic();
}

void SdlBackend::musicSetVolume(float volume) {
    impl_->musicVolume = volume;
    if (impl_->audio) Mix_VolumeMusic(mixerVolume(volume));
}

void SdlBackend::effectPlay(unsigned id, const std::string& path, bool loop, float gain) {
    Impl& m = *impl_;
    if (!m.audio) return;
    auto it = m.chunks.find(path);
    if (it == m.chunks.end()) {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) logPrint(LogPriority::Warn, "sdl", "%s: effect not played: %s", path.c_str(), Mix_GetError());
        // A failed load is stored as null too, so a bad file is read and warned about just once.
        it = m.chunks.emplace(path, chunk).first;
    }
    if (!it->second) return;
    int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return;  // every channel busy: this one is dropped
    // A finished effect keeps its entries until its channel is reused. If effect 7 ended on
    // channel 3 and effect 9 now gets it, 7 is forgotten here and a late effectStop(7) does
    // nothing.
    if (unsigned old = m.idOnChannel[static_cast<size_t>(channel)]) m.channelOf.erase(old);
    m.idOnChannel[static_cast<size_t>(channel)] = id;
    m.gainOnChannel[static_cast<size_t>(channel)] = gain;
    m.channelOf[id] = channel;
    // A channel keeps the volume of its previous effect, so it is set on each play.
    Mix_Volume(channel, mixerVolume(m.effectsVolume * gain));
}

void SdlBackend::effectStop(unsigned id) {
    Impl& m = *impl_;
    auto it = m.channelOf.find(id);
    if (!m.audio || it == m.channelOf.end()) return;
    // The channel may since have been taken by another effect; stop only our own.
    if (m.idOnChannel[static_cast<size_t>(it->second)] == id) {
        Mix_HaltChannel(it->second);
        m.idOnChannel[static_cast<size_t>(it->second)] = 0;
    }
    m.channelOf.erase(it);
}

void SdlBackend::effectsSetVolume(float volume) {
    Impl& m = *impl_;
    m.effectsVolume = volume;
    if (!m.audio) return;
    // Idle channels are set as well, which does no harm because effectPlay() sets the volume
    // again.
    for (int c = 0; c < kChannels; ++c) Mix_Volume(c, mixerVolume(volume * m.gainOnChannel[static_cast<size_t>(c)]));
}

// Silences everything but keeps the device, the chunks and the loaded music, so playing can resume
// without reloading.
void SdlBackend::audioEnd() {
    Impl& m = *impl_;
    if (!m.audio) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    m.channelOf.clear();
    m.idOnChannel.assign(kChannels, 0);
}

}  // namespace eng
