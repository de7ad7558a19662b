// quillor-sim's runner: commands, frames, launch and restart of the whole game.
#include "tools/sim/simulator.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

#include "app/AppDelegate.h"
#include "app/globals.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeMethods.h"
#include "bridge/NativeBridge.h"
#include "engine/headless/headless_backend.h"
#include "tools/sim/sim_play.h"

namespace sim {

// Turns parsed script commands into calls on one headless game, with step() picking the branch by
// command name. The constructor sets up the host and an engine, the `launch` command starts the
// game, and `restart` ends it and builds a new engine around the store. Input branches queue an
// event and step a frame at once, so the game has handled it before the next command. screen_,
// seed_ and the two settings are kept here rather than in the engine, so they carry over to each
// new engine and launch.
eng::Vec2 nodeCentre(const eng::Node* node) {
    eng::Rect box = node->getBoundingBox();
    eng::Vec2 mid(box.midX(), box.midY());
    return node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
}

// Only the surroundings are built here. The game waits for the `launch` command, so a script can
// first fill the store and choose host answers, seed and settings.
Simulator::Simulator(Options options) : options_(std::move(options)) {
    // A host passed in the options is held as a bare pointer and not owned, so it must outlive the
    // simulator.
    host::setHost(options_.host ? options_.host : &host_);
    Install_Native_Methods();
    std::unique_ptr<eng::Store> store;
    if (options_.storeFile.empty()) store = std::make_unique<eng::MemoryStore>();
    else store = std::make_unique<eng::FileStore>(options_.storeFile);
    makeEngine(std::move(store));
}

// The game ends first, then the engine it runs on. The host pointer is cleared last, so host_ is
// not left registered once it is destroyed.
Simulator::~Simulator() {
    endProcess();
    engine_.reset();
    host::setHost(nullptr);
}

// Shared by the constructor and `restart`. The engine takes over the store, and screen_ and seed_
// are applied again because a new engine knows neither.
void Simulator::makeEngine(std::unique_ptr<eng::Store> store) {
    engine_ = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>(), std::move(store));
    if (!options_.assetsDir.empty()) engine_->files().addSearchPath(options_.assetsDir);
    engine_->director().setFrameSize(screen_);
    engine_->random().seed(seed_);
}

// A value of -1 leaves the global as it is, while 0 and 1 overwrite it. launch() calls this again,
// so a setting given earlier also holds after a restart.
void Simulator::applySettings() {
    if (settingAmazon_ >= 0) flgAmazon = settingAmazon_ != 0;
    if (settingTestAnalytics_ >= 0) Is_Test_Analytics = settingTestAnalytics_ != 0;
}

void Simulator::launch() {
    applySettings();
    engine_->director().setFrameSize(screen_);
    // Seeding again starts each launch on the same random sequence, whatever was drawn from this
    // engine before.
    engine_->random().seed(seed_);
    host::attachMainQueue(&engine_->mainQueue());
    quillor_app_init(nullptr);
    // Wall-clock seconds follow the virtual clock, so runs are repeatable.
    NativeAdNetwork::setWallClock([] { return static_cast<int64_t>(std::floor(eng::director().getTotalSeconds())); });
    AppDelegate* app = Current_App_Delegate();
    engine_->setApplication(app);
    app->initContextAttributes();
    app->applicationDidFinishLaunching();
    launched_ = true;
}

// The destructor calls this even if no `launch` came. The engine lets go of the application before
// the game's own teardown runs, so it holds no pointer to a delegate that is going away.
void Simulator::endProcess() {
    if (!engine_) return;
    engine_->setApplication(nullptr);
    host::detachMainQueue();
    End_Game_Process();
    launched_ = false;
}

void Simulator::frame() { engine_->director().stepFrame(); }

// `more` is asked exactly once before each frame, so it may count down as it answers, which
// `frames` relies on. If its first answer is false, no frame runs.
void Simulator::runFrames(const Command& c, const std::function<bool()>& more) {
    // A long run reports its progress on standard error every few seconds.
    auto started = std::chrono::steady_clock::now();
    auto reported = started;
    double from = engine_->director().getTotalSeconds();
    for (uint64_t i = 0; more(); ++i) {
        frame();
        // The real clock is read only after frames 1024, 2048 and so on, which keeps its cost out
        // of the loop. A line is then printed if three seconds have passed since the last one.
        if (i % 1024 != 1023) continue;
        auto now = std::chrono::steady_clock::now();
        if (now - reported < std::chrono::seconds(3)) continue;
        reported = now;
        std::fprintf(stderr, "quillor-sim: line %d: %s, %.0f virtual seconds run so far\n", c.line, c.name.c_str(),
                     engine_->director().getTotalSeconds() - from);
    }
}

// Each touch event gets a frame of its own, so a tap takes two frames and a swipe three. The touch
// id is always 0, as if by one finger.
void Simulator::touch(eng::TouchPhase phase, eng::Vec2 at) {
    engine_->input().queueTouch(phase, 0, at);
    frame();
}

// Only finds the place to touch; the caller sends the touches. "1/301/302" goes from the scene to
// its child 1, then to 301 under that, then 302. An empty result means success, and `at` is
// written only then.
std::string Simulator::tapNode(const std::string& path, eng::Vec2& at) const {
    const eng::Node* node = engine_->director().getRunningScene();
    if (!node) return "no running scene (a transition is under way)";
    std::stringstream tags(path);
    std::string tag;
    std::string walked = "scene";
    while (std::getline(tags, tag, '/')) {
        // The tag is read wide and checked against the int range, since a plain cast could turn
        // 4294967297 into tag 1 and find the wrong node.
        long long wanted = std::strtoll(tag.c_str(), nullptr, 10);
        const eng::Node* child = wanted >= INT32_MIN && wanted <= INT32_MAX ? node->getChildByTag(static_cast<int>(wanted)) : nullptr;
        if (!child) return "no child tagged " + tag + " under " + walked;
        walked += "/" + tag;
        node = child;
    }
    at = nodeCentre(node);
    return "";
}

Outcome Simulator::run(const std::vector<Command>& commands, std::ostream& out) {
    Outcome outcome;
    for (const Command& c : commands)
        if (!step(c, out, outcome)) return outcome;
    return outcome;
}

// `outcome` is written only on failure, and a failed command leaves the simulator usable, so a
// caller may go on with the next command instead of stopping as run() does.
bool Simulator::step(const Command& c, std::ostream& out, Outcome& outcome) {
    auto scriptError = [&](const std::string& why) {
        outcome.status = 2;
        outcome.message = "line " + std::to_string(c.line) + ": " + why;
        return false;
    };
    const std::string& n = c.name;
    if (n == "screen") {
        screen_ = {static_cast<float>(c.number(0)), static_cast<float>(c.number(1))};
        engine_->director().setFrameSize(screen_);
    } else if (n == "seed") {
        seed_ = static_cast<uint64_t>(c.integer(0));
        engine_->random().seed(seed_);
    } else if (n == "store") {
        const std::string& type = c.arg(0);
        eng::Store& s = engine_->store();
        if (type == "int") s.setIntegerForKey(c.arg(1), static_cast<int>(c.integer(2)));
        else if (type == "bool") s.setBoolForKey(c.arg(1), c.arg(2) == "true");
        else if (type == "float") s.setFloatForKey(c.arg(1), static_cast<float>(c.number(2)));
        else s.setStringForKey(c.arg(1), c.arg(2));
        // `restart` reads a store file back from disk, so an unflushed value would be lost there.
        s.flush();
    } else if (n == "host") {
        if (c.arg(1) == "missing") host_.setMissing(c.arg(0));
        else host_.setAnswer(c.arg(0), c.arg(1) == "true");
    } else if (n == "setting") {
        int v = c.arg(1) == "on" ? 1 : 0;
        (c.arg(0) == "flgAmazon" ? settingAmazon_ : settingTestAnalytics_) = v;
        applySettings();
    } else if (n == "launch") {
        launch();
    } else if (n == "advance") {
        // The end is fixed in ticks before the first frame. Frames are whole, so the last one may
        // carry the clock a little past it.
        eng::Ticks end = engine_->director().getTotalTicks() + eng::toTicks(c.number(0));
        runFrames(c, [&] { return engine_->director().getTotalTicks() < end; });
    } else if (n == "frames") {
        // With 3 the test sees 3, 2 and 1 and then stops at 0, giving three frames. A negative
        // count gives none.
        long long left = c.integer(0);
        runFrames(c, [&] { return left-- > 0; });
    } else if (n == "touch") {
        eng::TouchPhase phase = c.arg(0) == "down" ? eng::TouchPhase::Began
                              : c.arg(0) == "move" ? eng::TouchPhase::Moved : eng::TouchPhase::Ended;
        touch(phase, {static_cast<float>(c.number(1)), static_cast<float>(c.number(2))});
    } else if (n == "tap" || n == "swipe") {
        eng::Vec2 at(static_cast<float>(c.number(0)), static_cast<float>(c.number(1)));
        touch(eng::TouchPhase::Began, at);
        if (n == "swipe") {
            // The last two numbers are an offset, not an end point: `swipe 100 200 40 0` goes from
            // (100, 200) to (140, 200) and lifts there.
            at += eng::Vec2(static_cast<float>(c.number(2)), static_cast<float>(c.number(3)));
            touch(eng::TouchPhase::Moved, at);
        }
        touch(eng::TouchPhase::Ended, at);
    } else if (n == "tap-block" || n == "swipe-block" || n == "tap-machine") {
        std::string why;
        const eng::Node* node = playObjectNode(n == "tap-machine", c.integer(0), why);
        if (!node) return scriptError(why);
        // The centre is read once, before the first touch. The later touches are placed from it
        // even if the object moves in the meantime.
        eng::Vec2 at = nodeCentre(node);
        touch(eng::TouchPhase::Began, at);
        if (n == "swipe-block") {
            const std::string& d = c.arg(1);
            // World y grows upwards, so "up" adds 40. Any word other than up, down and left swipes
            // right.
            eng::Vec2 by = d == "up" ? eng::Vec2(0, 40) : d == "down" ? eng::Vec2(0, -40)
                         : d == "left" ? eng::Vec2(-40, 0) : eng::Vec2(40, 0);
            at += by;
            touch(eng::TouchPhase::Moved, at);
        }
        touch(eng::TouchPhase::Ended, at);
    } else if (n == "tap-node") {
        eng::Vec2 at;
        std::string why = tapNode(c.arg(0), at);
        if (!why.empty()) return scriptError(why);
        touch(eng::TouchPhase::Began, at);
        touch(eng::TouchPhase::Ended, at);
    } else if (n == "key") {
        engine_->input().queueKeyRelease(c.arg(0) == "back" ? eng::KeyCode::Back : eng::KeyCode::Other);
        frame();
    } else if (n == "callback") {
        std::vector<host::Value> args;
        auto method = host::findNativeMethod(c.arg(0));
        if (!method) return scriptError("no native method `" + c.arg(0) + "`");
        const std::string& sig = method->signature;
        std::string params;
        char ret;
        host::parseSignature(sig, params, ret);
        for (size_t i = 0; i < params.size(); ++i) {
            const std::string& a = c.arg(i + 1);
            if (params[i] == 'Z') args.emplace_back(a == "true");
            else if (params[i] == 'I') args.emplace_back(static_cast<int32_t>(c.integer(i + 1)));
            else args.emplace_back(a);
        }
        bool delivered = false;
        // The callback comes from a thread other than the game's, as a real host's may. Joining at
        // once keeps the script in step and makes it valid to read `delivered` and to share `args`
        // by reference.
        std::thread hostThread([&] { delivered = host::deliver(c.arg(0), args); });
        hostThread.join();
        if (!delivered) return scriptError("the callback `" + c.arg(0) + "` was refused");
        frame();
    } else if (n == "background") {
        engine_->enterBackground();
    } else if (n == "foreground") {
        engine_->enterForeground();
    } else if (n == "restart") {
        // A memory store outlives the process as it is; a store file is read back from disk,
        // so only what was flushed survives.
        std::unique_ptr<eng::Store> store = engine_->takeStore();
        endProcess();
        engine_.reset();
        host_.clearCalls();
        if (!options_.storeFile.empty()) {
            // The old store is destroyed before the new one opens the same file, so two stores
            // never stand for one file.
            store.reset();
            store = std::make_unique<eng::FileStore>(options_.storeFile);
        }
        makeEngine(std::move(store));
        launch();
    } else if (n == "level") {
        long long level = c.integer(0);
        // Without a second argument the displayed number is the level itself. Both keys are
        // written before the scene is made, so it can read them while it is being built.
        long long display = c.args.size() > 1 ? c.integer(1) : level;
        NativeBridge::SetUserDefaultInt("Count_Level", static_cast<int>(level));
        NativeBridge::SetUserDefaultInt("Display_Level", static_cast<int>(display));
        eng::Scene* play = createPlayScene();
        if (!play) return scriptError("no play scene could be made");
        engine_->director().replaceScene(play);
    } else if (n == "moves") {
        std::string why;
        if (!setPlayMoves(c.integer(0), why)) return scriptError(why);
    } else if (n == "dump") {
        out << state().dump() << "\n";
        out.flush();
    } else if (n == "expect") {
        nlohmann::json st = state();
        nlohmann::json actual = lookupPath(st, c.arg(0));
        // The result is used without a test, so the value must be one that parseExpectValue
        // accepts.
        nlohmann::json expected = *parseExpectValue(c.args[2]);
        if (!compareValues(actual, c.arg(1), expected)) {
            outcome.status = 1;
            // Quotes are put back so that the message tells the text "5" from the number 5.
            std::string written = c.args[2].quoted ? "\"" + c.arg(2) + "\"" : c.arg(2);
            outcome.message = "line " + std::to_string(c.line) + ": expect " + c.arg(0) + " " + c.arg(1) + " " +
                              written + " failed: the value is " + actual.dump();
            return false;
        }
    }
    return true;
}

}  // namespace sim
