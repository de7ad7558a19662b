// quillor: the desktop game. The whole game on the SDL backend in a resizable window, the
// desktop host for ads and connectivity, the store in the user's data directory, and the
// screenshot, record and replay switches used by tests and designers.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "engine/engine.h"
#include "engine/sdl/sdl_backend.h"
#include "host/desktop/desktop_host.h"
#include "screens/banner_strip.h"
#include "sim/session.h"
#include "tools/args/tool_args.h"

namespace {

// Printed to stdout by --help. The ranges in this text are repeated by hand in parseSize and
// readOptions, so a limit changed in one place must be changed in the other.
const char* kUsage =
    "usage: quillor [options]\n"
    "Plays Quillor in a window: the mouse is the finger, Escape or Backspace the back key.\n"
    "\n"
    "  --size WxH           emulate a device frame of W x H points, 16 to 16384 each\n"
    "                       (default 450x800), e.g. 1080x2340\n"
    "  --store FILE         the saved game (default $XDG_DATA_HOME/quillor/store)\n"
    "  --level N            start on level N, 1 to 100000 (a play scene at once, for designers)\n"
    "  --mute               no sound at all\n"
    "  --offline            the device has no connection: no ads, no banner\n"
    "  --screenshot FILE    write a PNG of the window ...\n"
    "  --after SECONDS      ... after this much game time, 0 to 86400 (default 5), then quit\n"
    "  --record FILE        write the session as a quillor-sim script\n"
    "  --replay FILE        play a quillor-sim script's touches, keys and callbacks in the window,\n"
    "                       check its expect lines, say the result and quit at its end; exit\n"
    "                       status 0 every expect held, 1 one failed, 2 a command could not run\n"
    "  --seed N             seed of the random source, 0 to 4294967295 (default: from the clock)\n"
    "  --assets DIR         where the game's files are (default: the source tree's assets)\n"
    "  --fast               no frame pacing and no vsync: frames as fast as they draw (tests)\n"
    "  --help               this text\n";

// The "given" flags keep a typed value apart from a default of the same value: loadReplay lets a
// script set the frame or the seed only while the matching flag is false.
struct Options {
    eng::Size frame{450, 800};
    bool sizeGiven = false;
    std::string store, screenshot, record, replay, assets = QUILLOR_ASSETS_DIR;
    double after = 5;
    bool afterGiven = false;
    // 0 stands for no level asked for; the option itself accepts nothing below 1.
    int level = 0;
    bool mute = false, offline = false, fast = false;
    bool seedGiven = false;
    uint64_t seed = 0;
};

int usageError(const std::string& why) { return tool::usageError("quillor", why); }

// Reads "WxH" and leaves `out` alone when it refuses. The fourth conversion is there to catch
// trailing text: "1080x2340" converts three items and passes, "1080x2340p" converts four and
// "1080" only one, so both are refused.
bool parseSize(const std::string& s, eng::Size& out) {
    unsigned w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(s.c_str(), "%u%c%u%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (w < 16 || h < 16 || w > 16384 || h > 16384) return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

// Writes `out` only on success, so a caller's default survives a refused text.
bool parseNumber(const std::string& s, double lo, double hi, double& out) {
    std::optional<double> v = tool::decimalNumber(s, lo, hi);
    if (v) out = *v;
    return v.has_value();
}

// Creates every missing directory above `file`.
bool makeParents(const std::string& file, std::string& why) {
    // Starts at 1 so that the leading slash of an absolute path is not taken for an empty
    // directory name. For "a/b/store" it makes "a", then "a/b"; the last part is the file and is
    // never created here.
    for (size_t i = 1; i < file.size(); ++i) {
        if (file[i] != '/') continue;
        std::string dir = file.substr(0, i);
        // A directory that already exists is the usual case and no error. New ones are open to
        // their owner only.
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot create " + dir + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// A relative XDG_DATA_HOME is ignored, as the XDG convention asks. With HOME unset or empty the
// path starts at the current directory.
std::string defaultStore() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/quillor/store";
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : ".") + "/.local/share/quillor/store";
}

// The class name of the running scene's first child, or an empty text when there is no scene or it
// has no children. The recorder gets it as the closing state of a session.
std::string sceneClass(eng::Engine& engine) {
    eng::Scene* scene = engine.director().getRunningScene();
    if (!scene || scene->getChildren().empty()) return "";
    return scene->getChildren().front()->className();
}

// Reads the command line into `o`. Returns an exit status when the program must stop here
// (--help, or a bad option, named).
std::optional<int> readOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next word as the option's value and moves `i` past it, so the loop does not
        // read it again as an option. It fails only when no word is left; a word that begins with
        // dashes is taken like any other.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        double d = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--size") {
            if (!value(v) || !parseSize(v, o.frame)) return usageError("--size wants WxH, for example 1080x2340 (16 to 16384 each)");
            o.sizeGiven = true;
        } else if (a == "--store") {
            if (!value(o.store) || o.store.empty()) return usageError("--store wants a file name");
        } else if (a == "--level") {
            // The number is read as a double, so the comparison with its floor is what turns away
            // a fraction such as 2.5 before the cast to int.
            if (!value(v) || !parseNumber(v, 1, 100000, d) || d != std::floor(d)) return usageError("--level wants a level number from 1");
            o.level = static_cast<int>(d);
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--fast") {
            o.fast = true;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return usageError("--screenshot wants a file name");
        } else if (a == "--after") {
            if (!value(v) || !parseNumber(v, 0, 86400, o.after)) return usageError("--after wants seconds (0 to 86400)");
            o.afterGiven = true;
        } else if (a == "--record") {
            if (!value(o.record) || o.record.empty()) return usageError("--record wants a file name");
        } else if (a == "--replay") {
            if (!value(o.replay) || o.replay.empty()) return usageError("--replay wants a script file");
        } else if (a == "--seed") {
            if (!value(v) || !parseNumber(v, 0, 4294967295.0, d) || d != std::floor(d)) return usageError("--seed wants a whole number");
            o.seed = static_cast<uint64_t>(d);
            o.seedGiven = true;
        } else if (a == "--assets") {
            if (!value(o.assets) || o.assets.empty()) return usageError("--assets wants a directory");
        } else {
            return usageError("unknown option `" + a + "`");
        }
    }
    // Checked after the loop because options may come in any order: --after may stand before the
    // --screenshot it belongs to.
    if (o.afterGiven && o.screenshot.empty()) return usageError("--after goes with --screenshot");
    if (o.store.empty()) o.store = defaultStore();
    // seedGiven stays false here, so a seed in a replayed script still replaces the one from the
    // clock.
    if (!o.seedGiven) o.seed = static_cast<uint64_t>(std::time(nullptr));
    std::string bad;
    if (!tool::isAssetsDir(o.assets, bad)) return usageError(bad);
    // A device or pipe named as the store is refused before the game starts, and left alone.
    if (const std::string refused = eng::FileStore::unusable(o.store); !refused.empty())
        return usageError("cannot keep the store in " + o.store + ": it is " + refused);
    return std::nullopt;
}

// Loads the script to replay, if any, and lets its set-up (screen, seed) stand where the command
// line left them open.
bool loadReplay(Options& o, desktop::SessionReplayer& replay) {
    std::string why;
    if (!o.replay.empty() && !replay.load(o.replay, why)) {
        std::fprintf(stderr, "quillor: %s\n", why.c_str());
        return false;
    }
    // The command line wins over the script. With "screen 1080 2340" in the script and no --size
    // the frame becomes 1080x2340; with --size the script's line is passed over. This has to
    // happen before main copies the frame into the backend's options and seeds the engine.
    for (const sim::Command& c : replay.setup()) {
        if (c.name == "screen" && !o.sizeGiven) o.frame = {static_cast<float>(c.number(0)), static_cast<float>(c.number(1))};
        if (c.name == "seed" && !o.seedGiven) o.seed = static_cast<uint64_t>(c.integer(0));
    }
    return true;
}

// The store in its file, its directories made first; a damaged store is said and started afresh.
std::unique_ptr<eng::FileStore> openStore(const std::string& path) {
    std::string why;
    if (!makeParents(path, why)) {
        std::fprintf(stderr, "quillor: %s\n", why.c_str());
        return nullptr;
    }
    // A problem reported by the store is printed but does not stop the game; null is returned only
    // when a directory could not be made.
    std::string problem;
    auto store = std::make_unique<eng::FileStore>(path, &problem);
    if (!problem.empty()) std::fprintf(stderr, "quillor: %s\n", problem.c_str());
    return store;
}

// The running game's window, input and host wiring: the level to open, the replay fed frame by
// frame, the recording, the screenshot. Runs the game to its end and returns the exit status.
int play(eng::Engine& engine, eng::SdlBackend* backend, const Options& o, desktop::SessionReplayer& replay,
         desktop::SessionRecorder* rec) {
    // The first failure is kept: a failed screenshot sets 1, then the application's own status
    // counts, then the replay's result, each only while this is still 0.
    int status = 0;
    host::DesktopHostOptions ho;
    ho.offline = o.offline;
    // Lives only as long as this function, while the engine and backend belong to main and outlast
    // it. The clean-up at the end therefore takes the host and its overlay out of use before
    // returning.
    host::DesktopHost desk(ho);
    host::setHost(&desk);
    host::attachMainQueue(&engine.mainQueue());
    desk.setExitHandler([backend] { backend->requestQuit(); });
    desk.setBannerHeight([] { return bannerStripHeight(); });
    desk.setCallbackObserver([&](const std::string& name, const std::vector<host::Value>& args) {
        if (rec) rec->callback(engine.director().getFrameCount(), name, args);
    });
    backend->setOverlay(desk.overlay());
    backend->setTouchFilter([&desk](eng::TouchPhase p, eng::Vec2 at) { return desk.handleTouch(p, at); });
    backend->setEventObserver([&](const eng::SdlBackend::Event& e) {
        if (!rec) return;
        if (e.isKey) rec->key(e.frame, e.key);
        else rec->touch(e.frame, e.phase, e.world);
    });
    // Without --level this starts out true. Otherwise the level is opened on the first call of the
    // input source, from inside the running loop, since the game is not yet initialised at this
    // point.
    bool levelDone = o.level == 0;
    backend->setInputSource([&](eng::Engine& e) {
        if (!levelDone) {
            levelDone = true;
            desktop::startLevel(e, o.level, o.level, rec);
        }
        if (o.replay.empty()) return;
        replay.step(e, rec);
        // A replay ends with its script, unless a screenshot decides when to stop.
        if (replay.done() && o.screenshot.empty()) backend->requestQuit();
    });
    if (!o.screenshot.empty()) {
        // Game time is counted in frames, 60 to the second: the default 5 seconds gives frame 300,
        // and 0.51 seconds gives 30.6, rounded to 31.
        uint64_t at = static_cast<uint64_t>(std::llround(o.after * 60));
        // `at` is copied because it goes out of scope before the hook runs; the other captures are
        // references to variables that last until play returns.
        backend->setFrameHook([&, at](eng::Engine& e) {
            if (e.director().getFrameCount() < at) return;
            eng::Pixels pixels;
            std::string err;
            if (!backend->captureFrame(pixels) || !backend->savePNG(pixels, o.screenshot, &err)) {
                std::fprintf(stderr, "quillor: screenshot: %s\n", err.c_str());
                status = 1;
            }
            // Quits whether or not the picture was written; a failure shows in the exit status.
            backend->requestQuit();
        });
    }

    // The host, the queue and the hooks are all set by now, so calls the game makes while starting
    // already reach the desktop host.
    quillor_app_init(nullptr);
    AppDelegate* app = Current_App_Delegate();
    int rc = eng::runApplication(engine, *app);
    if (status == 0) status = rc;
    if (!o.replay.empty()) {
        std::string summary;
        const int replayed = replay.result(summary, !o.screenshot.empty());
        std::fprintf(stderr, "quillor: %s\n", summary.c_str());
        if (status == 0) status = replayed;
    }
    // Reads the running scene and the store, so it comes before End_Game_Process.
    if (rec) rec->finish(engine.director().getFrameCount(), engine.store(), sceneClass(engine));
    engine.store().flush();
    backend->setOverlay(nullptr);
    End_Game_Process();
    host::setHost(nullptr);
    host::detachMainQueue();
    return status;
}

}  // namespace

// Exit status 2 means the replay script could not be loaded, 1 that the store, the window or the
// recording could not be opened; otherwise play decides. The script is loaded before the store, so
// a bad one ends the program before any directory is made.
int main(int argc, char** argv) {
    Options o;
    if (std::optional<int> stop = readOptions(argc, argv, o)) return *stop;
    desktop::SessionReplayer replay;
    if (!loadReplay(o, replay)) return 2;
    std::unique_ptr<eng::FileStore> store = openStore(o.store);
    if (!store) return 1;

    eng::SdlOptions so;
    so.frame = o.frame;
    so.audio = !o.mute;
    so.vsync = !o.fast;
    so.pace = !o.fast;
    // Kept as a plain pointer because play needs the SDL type after the engine has taken
    // ownership. Until then nothing else owns it, hence the delete on the failure path.
    auto* backend = new eng::SdlBackend(so);
    if (!backend->ok()) {
        std::fprintf(stderr, "quillor: %s\n", backend->error().c_str());
        delete backend;
        return 1;
    }
    // From here the engine owns both the backend and the store. The local `store` is null after
    // the move, so later code goes through engine.store().
    eng::Engine engine(std::unique_ptr<eng::Backend>(backend), std::move(store));
    engine.files().addSearchPath(o.assets);
    engine.random().seed(o.seed);
    // Comes before the recorder begins, so a recording made during a replay starts from the store
    // contents the script set up.
    replay.applyStore(engine.store());

    desktop::SessionRecorder recorder;
    if (!o.record.empty()) {
        std::string why;
        if (!recorder.open(o.record, why)) {
            std::fprintf(stderr, "quillor: %s\n", why.c_str());
            return 1;
        }
        recorder.begin(o.frame, o.seed, engine.store(), o.offline);
    }
    // A null recorder means no recording; play tests for it before each direct use.
    return play(engine, backend, o, replay, recorder.isOpen() ? &recorder : nullptr);
}
