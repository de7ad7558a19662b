// Audio through the backend: full paths from the search paths, ids, volumes clamped, the
// record the simulator reads, and a missing sound named once in the log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/engine.h"

namespace {

// Plays sounds through the engine's audio object and compares the calls that arrive at a backend
// which only writes them down. Each override turns its arguments into a `Call` and appends it to
// the fixture's `calls_`, leaving unused fields at their defaults. The fixture creates small files
// in a temporary directory and adds it to the search paths, so short names can be resolved. Audio
// keeps a record of its own as well, which the tests read through its getters.
struct Call {
    std::string what, path;
    unsigned id = 0;
    float value = 0;
    bool loop = false;
    // Lets whole vectors of calls be compared; `value` is matched exactly, so volumes and gains
    // must pass through unrounded.
    bool operator==(const Call&) const = default;
};

Call call(std::string what, std::string path = "", unsigned id = 0, float value = 0, bool loop = false) {
    return {std::move(what), std::move(path), id, value, loop};
}

class RecordingBackend : public eng::Backend {
public:
    // The engine takes ownership of the backend, so the calls go to a vector held by the test.
    // That vector must outlive the engine.
    explicit RecordingBackend(std::vector<Call>* calls) : calls_(calls) {}
    const char* name() const override { return "recording"; }
    void musicPlay(const std::string& path, bool loop) override { calls_->push_back(call("music", path, 0, 0, loop)); }
    void musicStop() override { calls_->push_back(call("musicStop")); }
    void musicSetVolume(float v) override { calls_->push_back(call("musicVolume", "", 0, v)); }
    void effectPlay(unsigned id, const std::string& path, bool loop, float gain) override {
        calls_->push_back(call("effect", path, id, gain, loop));
    }
    void effectStop(unsigned id) override { calls_->push_back(call("effectStop", "", id)); }
    void effectsSetVolume(float v) override { calls_->push_back(call("effectsVolume", "", 0, v)); }
    void audioEnd() override { calls_->push_back(call("end")); }

private:
    std::vector<Call>* calls_;
};

class AudioTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directories.
        dir_ = std::filesystem::temp_directory_path() / ("quillor_audio_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // One byte is enough: the file only has to exist for the lookup, and this backend never
        // opens it.
        std::ofstream(dir_ / "Bg_Music.mp3") << "x";
        std::ofstream(dir_ / "Button_Sound.mp3") << "x";
        engine_ = std::make_unique<eng::Engine>(std::make_unique<RecordingBackend>(&calls_), std::make_unique<eng::MemoryStore>());
        engine_->files().addSearchPath(dir_.string());
    }
    void TearDown() override {
        // The engine goes first, while the directory and `calls_` still exist.
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::string full(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
    std::vector<Call> calls_;
    std::unique_ptr<eng::Engine> engine_;
};

TEST_F(AudioTest, CallsReachTheBackendWithFullPaths) {
    eng::Audio& a = engine_->audio();
    // Drops anything recorded while the engine was being set up, so the list below starts at the
    // first play.
    calls_.clear();
    a.playBackgroundMusic("Bg_Music.mp3", true);
    a.setBackgroundMusicVolume(0.12f);
    unsigned first = a.playEffect("Button_Sound.mp3");
    // The loop flag and the last argument, the gain, are what the expected record shows; the two
    // values between them don't appear in it.
    unsigned second = a.playEffect("Button_Sound.mp3", true, 1, 0, 0.5f);
    a.stopEffect(first);
    a.setEffectsVolume(0.001f);
    a.stopBackgroundMusic();
    a.end();
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    std::vector<Call> expected = {
        call("music", full("Bg_Music.mp3"), 0, 0, true), call("musicVolume", "", 0, 0.12f),
        call("effect", full("Button_Sound.mp3"), first, 1, false), call("effect", full("Button_Sound.mp3"), second, 0.5f, true),
        call("effectStop", "", first), call("effectsVolume", "", 0, 0.001f), call("musicStop"), call("end")};
    EXPECT_EQ(calls_, expected);
    // Audio's own record keeps the names as given, while the backend gets full paths.
    EXPECT_EQ(a.playedEffects(), (std::vector<std::string>{"Button_Sound.mp3", "Button_Sound.mp3"}));
}

TEST_F(AudioTest, StateIsRecordedAndVolumesClamped) {
    eng::Audio& a = engine_->audio();
    a.playBackgroundMusic("Bg_Music.mp3", true);
    EXPECT_TRUE(a.isMusicPlaying());
    EXPECT_TRUE(a.isMusicLooping());
    EXPECT_EQ(a.getMusicFile(), "Bg_Music.mp3");
    struct Case { float in, out; };
    // Values are limited to 0 through 1: -1 becomes 0 and 3 becomes 1. A tiny 0.0001 must stay as
    // it is and not be rounded to silence.
    for (Case c : {Case{0.0001f, 0.0001f}, Case{-1, 0}, Case{3, 1}, Case{1, 1}}) {
        a.setBackgroundMusicVolume(c.in);
        a.setEffectsVolume(c.in);
        EXPECT_EQ(a.getBackgroundMusicVolume(), c.out);
        EXPECT_EQ(a.getEffectsVolume(), c.out);
    }
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isMusicPlaying());
    a.playBackgroundMusic("Bg_Music.mp3", false);
    // `end` must also clear the playing state, with no stop called before it.
    a.end();
    EXPECT_FALSE(a.isMusicPlaying());
}

TEST_F(AudioTest, AMissingSoundIsLoggedOnceAndStillRecorded) {
    // The log is shared by the whole process, so older lines must go before counting.
    eng::clearLog();
    eng::Audio& a = engine_->audio();
    a.playEffect("No_Such_Sound.mp3");
    a.playEffect("No_Such_Sound.mp3");
    int lines = 0;
    // Each line adds 1 if it names the sound and 0 otherwise.
    for (const eng::LogLine& l : eng::logLines()) lines += l.text.find("No_Such_Sound.mp3") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(a.playedEffects().size(), 2u);
    // An unresolved name is still passed to the backend, unchanged.
    EXPECT_EQ(calls_.back().path, "No_Such_Sound.mp3");
}

}  // namespace
