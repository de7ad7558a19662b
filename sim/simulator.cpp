// quillor-sim's runner: commands, frames, launch and restart of the whole game.
#include "sim/simulator.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "app/AppDelegate.h"
#include "app/globals.h"
#include "app/store_keys.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeMethods.h"
#include "bridge/NativeBridge.h"
#include "engine/headless/headless_backend.h"
#include "sim/sim_play.h"

namespace sim {

// Both tapNode and the block and machine taps use this point as the touch position. A node's
// bounding box is in its parent's coordinates, so the parent does the conversion; using the node
// itself would apply its own transform twice. A node without a parent, such as a scene, has its
// box taken as world space already.
eng::Vec2 nodeCentre(const eng::Node* node) {
    eng::Rect box = node->getBoundingBox();
    eng::Vec2 mid(box.midX(), box.midY());
    return node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
}

// The host is set before anything else, so it is in place when the native methods are installed
// and the engine is built. The engine exists from here on, which lets commands such as `seed` and
// `store` reach it before `launch`.
Simulator::Simulator(Options options) : options_(std::move(options)) {
    host::setHost(options_.host ? options_.host : &host_);
    Install_Native_Methods();
    std::unique_ptr<eng::Store> store;
    if (options_.storeFile.empty()) store = std::make_unique<eng::MemoryStore>();
    else store = std::make_unique<eng::FileStore>(options_.storeFile);
    makeEngine(std::move(store));
}

// The order matters: endProcess still needs the engine, and the host is unset last so that it
// stays in place while the game and the engine are torn down.
Simulator::~Simulator() {
    endProcess();
    engine_.reset();
    host::setHost(nullptr);
}

// Screen size and seed live in the Simulator, not the engine, so the engine built by `restart`
// gets the same values as the first one. The new engine takes ownership of the store.
void Simulator::makeEngine(std::unique_ptr<eng::Store> store) {
    engine_ = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>(), std::move(store));
    if (!options_.assetsDir.empty()) engine_->files().addSearchPath(options_.assetsDir);
    engine_->director().setFrameSize(screen_);
    engine_->random().seed(seed_);
}

// A setting still at -1 leaves its global untouched. Launch calls this again, so a restart keeps
// what the script chose.
void Simulator::applySettings() {
    if (settingAmazon_ >= 0) flgAmazon = settingAmazon_ != 0;
    if (settingTestAnalytics_ >= 0) Is_Test_Analytics = settingTestAnalytics_ != 0;
}

// Needs an engine fresh from makeEngine. The steps are ordered: settings, frame size and seed come
// before any game code runs, the main queue is attached before the game starts, and launched_
// turns true after the delegate has finished.
void Simulator::launch() {
    applySettings();
    engine_->director().setFrameSize(screen_);
    // Frames may run before `launch`; seeding again makes the game's random sequence start at the
    // same place however many numbers those frames drew.
    engine_->random().seed(seed_);
    host::attachMainQueue(&engine_->mainQueue());
    quillor_app_init(nullptr);
    // Wall-clock seconds follow the virtual clock, so runs are repeatable.
    NativeAdNetwork::setWallClock([] { return static_cast<int64_t>(std::floor(eng::director().getTotalSeconds())); });
    // The delegate is fetched after quillor_app_init, and the engine must know it before the two
    // start-up calls below.
    AppDelegate* app = Current_App_Delegate();
    engine_->setApplication(app);
    app->initContextAttributes();
    app->applicationDidFinishLaunching();
    launched_ = true;
}

// Ends the game but keeps the engine object, which the caller destroys afterwards. It also runs
// when the script never launched. The application and the main queue are unhooked before
// End_Game_Process, so neither the engine nor the host still points at the game while it is torn
// down.
void Simulator::endProcess() {
    if (!engine_) return;
    engine_->setApplication(nullptr);
    host::detachMainQueue();
    End_Game_Process();
    launched_ = false;
}

void Simulator::frame() { engine_->director().stepFrame(); }

// The condition is tested before each frame, so a run of length zero steps nothing. The command is
// passed in just for its line and name in the progress text.
void Simulator::runFrames(const Command& c, const std::function<bool()>& more) {
    // A long run reports its progress on standard error every few seconds.
    auto started = std::chrono::steady_clock::now();
    // Real time decides when to report and has no effect on the game, whose time is the virtual
    // clock.
    auto reported = started;
    double from = engine_->director().getTotalSeconds();
    for (uint64_t i = 0; more(); ++i) {
        frame();
        // The real clock is read once per 1024 frames, first after frame 1024 (i = 1023), to keep
        // its cost out of the loop. A report then also needs three real seconds since the last
        // one.
        if (i % 1024 != 1023) continue;
        auto now = std::chrono::steady_clock::now();
        if (now - reported < std::chrono::seconds(3)) continue;
        reported = now;
        std::fprintf(stderr, "quillor-sim: line %d: %s, %.0f virtual seconds run so far\n", c.line, c.name.c_str(),
                     engine_->director().getTotalSeconds() - from);
    }
}

// The event is queued and then one frame is stepped, so each touch costs a frame. A tap takes two
// frames and a swipe three.
void Simulator::touch(eng::TouchPhase phase, eng::Vec2 at) {
    engine_->input().queueTouch(phase, 0, at);
    frame();
}

// Sends no touch itself: it finds the node and leaves its centre in `at`. An empty result means
// success; otherwise the text says why, and `at` is unchanged. For "3/12" it takes the scene's
// child tagged 3, then that node's child tagged 12; if the second is absent the text is "no child
// tagged 12 under scene/3".
std::string Simulator::tapNode(const std::string& path, eng::Vec2& at) const {
    const eng::Node* node = engine_->director().getRunningScene();
    if (!node) return "no running scene (a transition is under way)";
    std::stringstream tags(path);
    std::string tag;
    std::string walked = "scene";
    while (std::getline(tags, tag, '/')) {
        // The tag is read as a wide integer and range-checked before the cast. Without the check
        // 4294967297 would be cut down to 1 and could pick the wrong node.
        long long wanted = std::strtoll(tag.c_str(), nullptr, 10);
        const eng::Node* child = wanted >= INT32_MIN && wanted <= INT32_MAX ? node->getChildByTag(static_cast<int>(wanted)) : nullptr;
        if (!child) return "no child tagged " + tag + " under " + walked;
        walked += "/" + tag;
        node = child;
    }
    at = nodeCentre(node);
    return "";
}

// The first command whose step returns false ends the script, and its status and message are the
// result. A script that runs through keeps the default status 0.
Outcome Simulator::run(const std::vector<Command>& commands, std::ostream& out) {
    Outcome outcome;
    for (const Command& c : commands)
        if (!step(c, out, outcome)) return outcome;
    return outcome;
}

namespace {

// Returns false so that a command can end with `return scriptError(...)` and stop the script in
// one statement. Status 2 keeps these apart from a failed `expect`, which sets 1.
bool scriptError(const Command& c, Outcome& outcome, const std::string& why) {
    outcome.status = 2;
    outcome.message = "line " + std::to_string(c.line) + ": " + why;
    return false;
}

}  // namespace

// Only the name is checked here. Argument kinds and counts, and the When of the entry, are not, so
// the command must have passed those checks before it gets here.
bool Simulator::step(const Command& c, std::ostream& out, Outcome& outcome) {
    const CommandEntry* entry = findCommand(c.name);
    if (!entry) return scriptError(c, outcome, "unknown command `" + c.name + "`");
    return entry->run(*this, c, out, outcome);
}

// The table is static, so the returned span stays valid for the whole run. The number after the
// argument kinds is 1 just for `level`, whose second argument may be left out; the flag after it
// is true just for `callback`, whose further arguments depend on the method's signature. Being a
// friend of Simulator lets the lambdas use its private parts.
std::span<const CommandEntry> scriptCommands() {
    using K = Kind;
    using S = Simulator;
    using C = const Command&;
    using Out = std::ostream&;
    using O = Outcome&;
    // What a swipe, tap or tap-node does once it knows where: down, an optional move, up.
    static const auto press = [](S& s, eng::Vec2 at, std::optional<eng::Vec2> by) {
        s.touch(eng::TouchPhase::Began, at);
        if (by) {
            // The offset is added to the start point and kept, so the finger lifts where the move
            // ended: from (100, 200) by (0, 40), both Moved and Ended are at (100, 240).
            at += *by;
            s.touch(eng::TouchPhase::Moved, at);
        }
        s.touch(eng::TouchPhase::Ended, at);
        return true;
    };
    // When no such block or machine is found, the lookup's reason becomes a script error and no
    // touch is sent.
    static const auto onPlayObject = [](S& s, C c, O o, bool machine, std::optional<eng::Vec2> by) {
        std::string why;
        const eng::Node* node = playObjectNode(machine, c.integer(0), why);
        return node ? press(s, nodeCentre(node), by) : scriptError(c, o, why);
    };
    static const std::vector<CommandEntry> table = {
        {"screen", {K::Number, K::Number}, 0, false, When::BeforeLaunch, nullptr,
         [](S& s, C c, Out, O) {
             // Stored as well as applied, because launch and makeEngine set the frame size again
             // from this field.
             s.screen_ = {static_cast<float>(c.number(0)), static_cast<float>(c.number(1))};
             s.engine_->director().setFrameSize(s.screen_);
             return true;
         }},
        {"seed", {K::Int}, 0, false, When::BeforeLaunch, nullptr,
         [](S& s, C c, Out, O) {
             // A negative seed wraps to a large unsigned value, for example -1 to 2^64 - 1, and is
             // just as repeatable.
             s.seed_ = static_cast<uint64_t>(c.integer(0));
             s.engine_->random().seed(s.seed_);
             return true;
         }},
        {"store", {K::StoreType, K::Word, K::Word}, 0, false, When::BeforeLaunch, checkStoreCommand,
         [](S& s, C c, Out, O) {
             const std::string& type = c.arg(0);
             eng::Store& st = s.engine_->store();
             if (type == "int") st.setIntegerForKey(c.arg(1), static_cast<int>(c.integer(2)));
             else if (type == "bool") st.setBoolForKey(c.arg(1), c.arg(2) == "true");
             else if (type == "float") st.setFloatForKey(c.arg(1), static_cast<float>(c.number(2)));
             else st.setStringForKey(c.arg(1), c.arg(2));
             // Flushed at once, so with a store file the value is on disk and survives a later
             // `restart`.
             st.flush();
             return true;
         }},
        {"host", {K::Word, K::HostAnswer}, 0, false, When::BeforeLaunch, nullptr,
         [](S& s, C c, Out, O) {
             if (c.arg(1) == "missing") s.host_.setMissing(c.arg(0));
             else s.host_.setAnswer(c.arg(0), c.arg(1) == "true");
             return true;
         }},
        {"setting", {K::Word, K::OnOff}, 0, false, When::BeforeLaunch, checkSettingCommand,
         [](S& s, C c, Out, O) {
             (c.arg(0) == "flgAmazon" ? s.settingAmazon_ : s.settingTestAnalytics_) = c.arg(1) == "on" ? 1 : 0;
             s.applySettings();
             return true;
         }},
        {"launch", {}, 0, false, When::Launch, nullptr,
         [](S& s, C, Out, O) {
             s.launch();
             return true;
         }},
        {"advance", {K::Seconds}, 0, false, When::Anytime, nullptr,
         [](S& s, C c, Out, O) {
             // The end is fixed once, in ticks, and whole frames run until it is reached. The
             // clock can therefore end up past it by less than one frame, and `advance 0` runs
             // none.
             eng::Ticks end = s.engine_->director().getTotalTicks() + eng::toTicks(c.number(0));
             s.runFrames(c, [&] { return s.engine_->director().getTotalTicks() < end; });
             return true;
         }},
        {"frames", {K::Frames}, 0, false, When::Anytime, nullptr,
         [](S& s, C c, Out, O) {
             long long left = c.integer(0);
             // The count drops after each test: for 3 the tests see 3, 2, 1 and then 0, which
             // gives three frames.
             s.runFrames(c, [&] { return left-- > 0; });
             return true;
         }},
        {"touch", {K::Phase, K::Number, K::Number}, 0, false, When::Anytime, nullptr,
         [](S& s, C c, Out, O) {
             eng::TouchPhase phase = c.arg(0) == "down" ? eng::TouchPhase::Began
                                   : c.arg(0) == "move" ? eng::TouchPhase::Moved : eng::TouchPhase::Ended;
             s.touch(phase, {static_cast<float>(c.number(1)), static_cast<float>(c.number(2))});
             return true;
         }},
        {"tap", {K::Number, K::Number}, 0, false, When::Anytime, nullptr,
         [](S& s, C c, Out, O) {
             return press(s, {static_cast<float>(c.number(0)), static_cast<float>(c.number(1))}, std::nullopt);
         }},
        {"swipe", {K::Number, K::Number, K::Number, K::Number}, 0, false, When::Anytime, nullptr,
         [](S& s, C c, Out, O) {
             // The last two numbers are an offset from the start, not an end point.
             return press(s, {static_cast<float>(c.number(0)), static_cast<float>(c.number(1))},
                          eng::Vec2(static_cast<float>(c.number(2)), static_cast<float>(c.number(3))));
         }},
        {"tap-block", {K::Count}, 0, false, When::NeedsLaunch, nullptr,
         [](S& s, C c, Out, O o) { return onPlayObject(s, c, o, false, std::nullopt); }},
        {"swipe-block", {K::Count, K::Dir}, 0, false, When::NeedsLaunch, nullptr,
         [](S& s, C c, Out, O o) {
             const std::string& d = c.arg(1);
             // Up is positive y. Any direction other than the first three is treated as right.
             eng::Vec2 by = d == "up" ? eng::Vec2(0, 40) : d == "down" ? eng::Vec2(0, -40)
                          : d == "left" ? eng::Vec2(-40, 0) : eng::Vec2(40, 0);
             return onPlayObject(s, c, o, false, by);
         }},
        {"tap-machine", {K::Count}, 0, false, When::NeedsLaunch, nullptr,
         [](S& s, C c, Out, O o) { return onPlayObject(s, c, o, true, std::nullopt); }},
        {"tap-node", {K::Path}, 0, false, When::NeedsLaunch, checkTagPath,
         [](S& s, C c, Out, O o) {
             eng::Vec2 at;
             std::string why = s.tapNode(c.arg(0), at);
             return why.empty() ? press(s, at, std::nullopt) : scriptError(c, o, why);
         }},
        {"key", {K::Key}, 0, false, When::Anytime, nullptr,
         [](S& s, C c, Out, O) {
             s.engine_->input().queueKeyRelease(c.arg(0) == "back" ? eng::KeyCode::Back : eng::KeyCode::Other);
             s.frame();
             return true;
         }},
        {"callback", {K::Word}, 0, true, When::Anytime, checkCallback,
         [](S& s, C c, Out, O o) {
             std::vector<host::Value> args;
             auto method = host::findNativeMethod(c.arg(0));
             if (!method) return scriptError(c, o, "no native method `" + c.arg(0) + "`");
             std::string params;
             char ret;
             host::parseSignature(method->signature, params, ret);
             for (size_t i = 0; i < params.size(); ++i) {
                 const std::string& a = c.arg(i + 1);
                 if (params[i] == 'Z') args.emplace_back(a == "true");
                 else if (params[i] == 'I') args.emplace_back(static_cast<int32_t>(c.integer(i + 1)));
                 else args.emplace_back(a);
             }
             // The callback is delivered from a second thread, not the one that steps the game.
             // The join must come before `delivered` is read, since the thread writes it by
             // reference. The frame afterwards gives the game a chance to act on the report before
             // the next command.
             bool delivered = false;
             std::thread hostThread([&] { delivered = host::deliver(c.arg(0), args); });
             hostThread.join();
             if (!delivered) return scriptError(c, o, "the callback `" + c.arg(0) + "` was refused");
             s.frame();
             return true;
         }},
        {"background", {}, 0, false, When::NeedsLaunch, nullptr,
         [](S& s, C, Out, O) {
             s.engine_->enterBackground();
             return true;
         }},
        {"foreground", {}, 0, false, When::NeedsLaunch, nullptr,
         [](S& s, C, Out, O) {
             s.engine_->enterForeground();
             return true;
         }},
        {"restart", {}, 0, false, When::NeedsLaunch, nullptr,
         [](S& s, C, Out, O) {
             // A memory store outlives the process as it is; a store file is read back from
             // disk, so only what was flushed survives.
             std::unique_ptr<eng::Store> store = s.engine_->takeStore();
             // The store was taken out first because destroying the engine would take it along.
             // endProcess must run while the engine still exists, and the recorded calls are
             // cleared after it, so calls made during shutdown do not show up in the new run.
             s.endProcess();
             s.engine_.reset();
             s.host_.clearCalls();
             if (!s.options_.storeFile.empty()) {
                 // The old store is destroyed before the file is opened again, so two stores never
                 // hold the same file at once.
                 store.reset();
                 store = std::make_unique<eng::FileStore>(s.options_.storeFile);
             }
             s.makeEngine(std::move(store));
             s.launch();
             return true;
         }},
        {"level", {K::Count, K::Count}, 1, false, When::NeedsLaunch, nullptr,
         [](S& s, C c, Out, O o) {
             long long level = c.integer(0);
             // Without a second argument the displayed level equals the level. Both are stored
             // before the play scene is created, so the scene can read them; if no scene can be
             // made they stay stored.
             long long display = c.args.size() > 1 ? c.integer(1) : level;
             NativeBridge::SetUserDefaultInt(store_key::Count_Level, static_cast<int>(level));
             NativeBridge::SetUserDefaultInt(store_key::Display_Level, static_cast<int>(display));
             eng::Scene* play = createPlayScene();
             if (!play) return scriptError(c, o, "no play scene could be made");
             // No frame is run here, so a script has to advance before it relies on the new scene.
             s.engine_->director().replaceScene(play);
             return true;
         }},
        {"moves", {K::Moves}, 0, false, When::NeedsLaunch, nullptr,
         [](S&, C c, Out, O o) {
             std::string why;
             return setPlayMoves(c.integer(0), why) ? true : scriptError(c, o, why);
         }},
        {"dump", {}, 0, false, When::Anytime, nullptr,
         [](S& s, C, Out out, O) {
             out << s.state().dump() << "\n";
             out.flush();
             return true;
         }},
        {"expect", {K::Path, K::Op, K::Value}, 0, false, When::Anytime, nullptr,
         [](S& s, C c, Out, O o) {
             nlohmann::json actual = lookupPath(s.state(), c.arg(0));
             // The argument is passed whole, not just its text, because a quoted value has to be
             // told apart from a bare one. The result is used without a test, so the value must
             // have been checked as parsable beforehand.
             nlohmann::json expected = *parseExpectValue(c.args[2]);
             if (compareValues(actual, c.arg(1), expected)) return true;
             // Status 1 marks a failed expectation, not a script error. The message puts back the
             // quotes the script had, so text and number can be told apart in it.
             o.status = 1;
             std::string written = c.args[2].quoted ? "\"" + c.arg(2) + "\"" : c.arg(2);
             o.message = "line " + std::to_string(c.line) + ": expect " + c.arg(0) + " " + c.arg(1) + " " + written +
                         " failed: the value is " + actual.dump();
             return false;
         }},
    };
    return table;
}

}  // namespace sim
