// Desktop sessions as quillor-sim scripts: the recorder writes what the player did (touches,
// keys, host callbacks, each at its frame) with the starting store and seed, ending in checks of
// the final state; the replayer feeds a script's input to the running desktop game frame by frame.
#pragma once
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "host/host.h"
#include "sim/sim_script.h"

namespace desktop {

class SessionRecorder {
public:
    // Opens the file; false with the reason when it cannot be written.
    bool open(const std::string& path, std::string& why);
    bool isOpen() const { return out_.is_open(); }
    // Everything before `launch`: the frame, the seed, the store as it is, the host's answers.
    void begin(eng::Size frame, uint64_t seed, const eng::Store& store, bool offline);
    // `count` is the director's frame count when the event was handed over: the event is
    // delivered in the frame after it.
    void touch(uint64_t count, eng::TouchPhase phase, eng::Vec2 world);
    void key(uint64_t count, eng::KeyCode code);
    void callback(uint64_t count, const std::string& name, const std::vector<host::Value>& args);
    void level(uint64_t count, int level, int display);
    // Runs to the last frame and writes the final state as `expect` lines; closes the file.
    void finish(uint64_t count, const eng::Store& store, const std::string& sceneClass);

private:
    void catchUp(uint64_t count);
    std::ofstream out_;
    uint64_t frames_ = 0;  // frames the script has run so far
};

// Opens a fresh play scene on `level` at once, shown to the player as `display`, as the
// simulator's `level` does (stores "Count_Level" and "Display_Level" first).
void startLevel(eng::Engine& engine, int level, int display, SessionRecorder* recorder);

// Feeds a script to the game: one input command per frame, as quillor-sim runs them.
class SessionReplayer {
public:
    // Reads and checks the script; false with "file:line: reason".
    bool load(const std::string& path, std::string& why);
    // Commands that come before `launch` and set the game up (screen, seed, store).
    const std::vector<sim::Command>& setup() const { return setup_; }
    // Writes the set-up's `store` lines into the store (flushed after each).
    void applyStore(eng::Store& store) const;
    // Called at the start of each frame's input: queues what this frame delivers.
    void step(eng::Engine& engine, SessionRecorder* recorder);
    bool done() const { return next_ >= commands_.size() && wait_ == 0 && expanded_.empty(); }
    // How the replay went, with the simulator's exit codes: 0 every `expect` held, 1 one failed,
    // 2 a command could not be played (its block or node was not there) or the script was cut
    // off before its end (unless `stoppedOnPurpose`: a screenshot ended the run). `summary`
    // says so in one line.
    int result(std::string& summary, bool stoppedOnPurpose) const;

private:
    struct Input { int kind; eng::TouchPhase phase; eng::Vec2 at; };  // kind 0 touch, 1 key
    bool runOne(eng::Engine& engine, SessionRecorder* recorder, const sim::Command& c);
    std::vector<sim::Command> setup_, commands_;
    std::vector<Input> expanded_;  // the rest of a tap or swipe, one per frame
    size_t next_ = 0;
    uint64_t wait_ = 0;
    std::string file_;
    void noteProblem(int status, const std::string& what);  // 1 a failed expect, 2 a command not played
    int expects_ = 0, failedExpects_ = 0, skipped_ = 0, firstStatus_ = 0;
    std::string firstProblem_;
};

}  // namespace desktop
