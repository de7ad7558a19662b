// quillor-sim's runner: owns the headless engine, the scripted host and the store, runs parsed
// script commands against the whole game and builds the state that `dump` and `expect` read.
#pragma once
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "host/scripted/scripted_host.h"
#include "sim/sim_script.h"

namespace sim {

struct Options {
    std::string assetsDir;  // search path of the game's files
    std::string storeFile;  // empty: the store lives in memory
    host::Host* host = nullptr;  // the host the game calls; null: the scripted host
};

// What running a script ended with: 0 ran to the end, 1 an `expect` failed, 2 a script error.
struct Outcome {
    int status = 0;
    std::string message;  // for 1 and 2: what went wrong, with the line
};

class Simulator {
public:
    explicit Simulator(Options options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Runs the commands in order; `dump` output goes to `out`.
    Outcome run(const std::vector<Command>& commands, std::ostream& out);
    // One command; returns false with a message (and status) when it stops the script.
    bool step(const Command& c, std::ostream& out, Outcome& outcome);

    nlohmann::json state() const;
    host::ScriptedHost& host() { return host_; }
    bool launched() const { return launched_; }

private:
    void makeEngine(std::unique_ptr<eng::Store> store);
    void launch();
    void endProcess();
    void frame();
    void runFrames(const Command& c, const std::function<bool()>& more);
    void touch(eng::TouchPhase phase, eng::Vec2 at);
    void applySettings();
    std::string tapNode(const std::string& path, eng::Vec2& at) const;
    // The script's commands run through the parts above.
    friend std::span<const CommandEntry> scriptCommands();

    Options options_;
    host::ScriptedHost host_;
    std::unique_ptr<eng::Engine> engine_;
    eng::Size screen_{640, 1136};
    uint64_t seed_ = 1;
    int settingAmazon_ = -1, settingTestAnalytics_ = -1;  // -1: the build's value
    bool launched_ = false;
};

// The state `dump` prints and `expect` reads, of any engine running the game; host calls are
// listed when the host is the scripted one (null: none).
nlohmann::json gameState(eng::Engine& engine, const host::ScriptedHost* host, bool launched);

// The centre of a node's picture in world space.
eng::Vec2 nodeCentre(const eng::Node* node);

}  // namespace sim
