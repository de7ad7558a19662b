// quillor in a web page: the whole game on the browser backend, the desktop host for ads and
// connectivity, the saved game in the browser's storage. The page (platform/web/index.html)
// writes the game's files under /assets and passes its options in Module.quillorOptions:
//   level N     start on level N (a play scene at once)     seed N    the random source's seed
//   offline     no connection: no ads, no banner              mute      no sound
//   replay FILE play a quillor-sim script's input (its `expect` lines are checked as reached,
//               and the outcome reported as the simulator's status and summary) on a store in
//               memory: the saved game is neither read nor written
//   stopAt N    stop after N frames (screenshots of a known moment)
//   loan TEXT   play this level at once (the level editor's "play it now" and shared links:
//               the page has the editor's core compile their source), on a store in memory, as
//               the replay plays: the saved game is untouched
//   bench N     time N unpaced frames of the running scene, drawing finished each time
// window.quillor.state() gives the state quillor-sim dumps (host calls aside).
#include <GLES2/gl2.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/globals.h"
#include "engine/engine.h"
#include "engine/web/web_backend.h"
#include "engine/web/web_store.h"
#include "app/SplaceScreen.h"
#include "host/desktop/desktop_host.h"
#include "screens/Main_Screen.h"
#include "screens/banner_strip.h"
#include "sim/session.h"
#include "sim/sim_play.h"
#include "sim/simulator.h"
#include "tools/replay/lent_level.h"

namespace {

EM_JS(double, quillor_option, (const char* name, double fallback), {
    var o = Module.quillorOptions || {}, v = o[UTF8ToString(name)];
    if (v === undefined || v === null || v === false) return fallback;
    return v === true ? 1 : Number(v);
});

EM_JS(char*, quillor_option_text, (const char* name), {
    var o = Module.quillorOptions || {}, v = o[UTF8ToString(name)];
    var t = typeof v === "string" ? v : "", n = lengthBytesUTF8(t) + 1, p = _malloc(n);
    stringToUTF8(t, p, n);
    return p;
});

// Whether the play scene's pack is in; while it is not, the page shows the way into play waiting.
EM_JS(int, quillor_play_files_ready, (), {
    if (!(Module.quillorOptions || {}).playPending) return 1;
    if (typeof quillorPlayWaiting === "function") quillorPlayWaiting();
    return 0;
});

EM_JS(void, quillor_report, (const char* what, const char* json), {
    if (typeof quillorReport === "function") quillorReport(UTF8ToString(what), JSON.parse(UTF8ToString(json)));
});

std::string textOption(const char* name) {
    char* p = quillor_option_text(name);
    std::string s = p;
    free(p);
    return s;
}

struct Web {
    eng::WebBackend* backend = nullptr;
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<host::DesktopHost> desk;
    desktop::SessionReplayer replay;
    bool replaying = false, replayReported = false;
    int levelToStart = 0;
    uint64_t stopAt = 0;
    int benchFrames = 0;
    double nextFrameAt = 0;
    // The page's size as the device frame: a new shape waits until it has held for a few frames
    // (a window being dragged), and a level in play when it came keeps its shape to its end.
    bool followPage = false;
    eng::Size newFrame;
    uint64_t newFrameSince = 0;
    const eng::Scene* levelAtChange = nullptr;
    // The page loads the game's files in two: until the second part is in, the splash does not
    // hand over to the home screen (it would open without its pictures).
    bool restPending = false, holding = false;
};

Web* g_web = nullptr;

std::string sceneClass(eng::Engine& engine) {
    eng::Scene* scene = engine.director().getRunningScene();
    if (!scene || scene->getChildren().empty()) return "";
    return scene->getChildren().front()->className();
}

void end(Web& w) {
    emscripten_cancel_main_loop();
    w.engine->store().flush();
    eng::pageNotice("the game has ended; reload the page to play again", false);
}

// Times frames of the scene as it stands, none shown (the page composites only between
// callbacks): first N frames back to back with one pixel read at the end, which waits until
// the GPU process has drawn them all (the sustained cost of a frame, as a running game pays
// it); then N frames each waited for alone (adding a round trip to the GPU process a frame).
void bench(Web& w) {
    // Every frame drawn, still or not: the figure is a frame's drawing.
    w.backend->setDrawEveryFrame(true);
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    double t0 = emscripten_get_now(), worstCpu = 0;
    for (int i = 0; i < w.benchFrames; ++i) {
        double f0 = emscripten_get_now();
        eng::runRound(*w.engine);
        worstCpu = std::max(worstCpu, emscripten_get_now() - f0);
    }
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    double sustained = (emscripten_get_now() - t0) / w.benchFrames;
    double t1 = emscripten_get_now();
    for (int i = 0; i < w.benchFrames; ++i) {
        eng::runRound(*w.engine);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
    double waited = (emscripten_get_now() - t1) / w.benchFrames;
    nlohmann::json j = {{"frames", w.benchFrames}, {"mean_ms", sustained}, {"waited_ms", waited}, {"worst_cpu_ms", worstCpu},
                        {"quads", w.backend->lastQuadCount()}, {"batches", w.backend->lastBatchCount()}};
    w.backend->setDrawEveryFrame(false);
    quillor_report("bench", j.dump().c_str());
    w.benchFrames = 0;
}

bool sameSize(eng::Size a, eng::Size b) {
    return std::fabs(a.width - b.width) < 0.01f && std::fabs(a.height - b.height) < 0.01f;
}

// The screen that runs, built again on the window's new shape; a level that has just begun is
// built again too, a level in play is left to finish first.
void followPage(Web& w) {
    eng::Director& director = w.engine->director();
    uint64_t frames = director.getFrameCount();
    eng::Size page = w.backend->pageFrame(), frame = w.backend->windowSize();
    if (sameSize(page, frame)) {
        w.newFrameSince = 0;
        return;
    }
    if (w.newFrameSince == 0 || !sameSize(page, w.newFrame)) {
        eng::Scene* running = director.getRunningScene();
        w.levelAtChange = running && sceneClass(*w.engine) == "Play_Area_Demo" ? running : nullptr;
        w.newFrame = page;
        w.newFrameSince = frames;
    }
    if (frames < w.newFrameSince + 6 || director.isInTransition()) return;
    eng::Scene* running = director.getRunningScene();
    if (running && running == w.levelAtChange) return;
    Screen_Adaptation before = Compute_Screen_Adaptation(frame), after = Compute_Screen_Adaptation(page);
    w.backend->setFrame(page);
    Adapt_Screen_To_Window(page);
    w.newFrameSince = 0;
    // The same shape at another size draws as it is; another shape lays the screen out anew.
    if (sameSize(before.view, after.view) && sameSize(before.screen, after.screen)) return;
    w.desk->visibleAreaChanged();
    std::string screen = sceneClass(*w.engine);
    eng::Scene* again = screen == "SplaceScreen" ? SplaceScreen::createScene()
                      : screen == "Main_Screen"  ? Main_Screen::createScene()
                      : screen == "Play_Area_Demo" ? sim::createPlayScene() : nullptr;
    if (again) director.replaceScene(again);
    nlohmann::json j = {{"width", page.width}, {"height", page.height}, {"screen", screen}, {"rebuilt", again != nullptr}};
    quillor_report("frame", j.dump().c_str());
}

// The splash hands over at 4.5 s; it is held just before that while the rest is on its way.
constexpr double kSplashHoldAt = 4.3;

void holdSplash(Web& w) {
    eng::Director& director = w.engine->director();
    w.restPending = quillor_option("restPending", 0) != 0;
    bool hold = w.restPending && director.getTotalSeconds() >= kSplashHoldAt && sceneClass(*w.engine) == "SplaceScreen";
    if (hold && !director.isPaused()) director.pause();
    if (!hold && w.holding) {
        director.resume();
        quillor_report("splash-released", nlohmann::json({{"seconds", director.getTotalSeconds()}}).dump().c_str());
    }
    w.holding = hold;
}

// One round of the game (a frame played, drawn unless `draw` is false) and what the page
// follows of it; false once the main loop has ended.
bool playRound(Web& w, bool draw) {
    w.backend->setDrawSkipped(!draw);
    eng::runRound(*w.engine);
    w.backend->setDrawSkipped(false);
    uint64_t frames = w.engine->director().getFrameCount();
    if (frames == 1) quillor_report("first-frame", "{}");
    if (w.followPage) followPage(w);
    if (w.restPending || w.holding) holdSplash(w);
    if (w.replaying && w.replay.done() && !w.replayReported) {
        w.replayReported = true;
        std::string summary;
        int status = w.replay.result(summary, false);
        nlohmann::json j = {{"status", status}, {"summary", summary}, {"frames", frames}};
        quillor_report("replay", j.dump().c_str());
    }
    if (w.stopAt && frames >= w.stopAt) {
        emscripten_cancel_main_loop();
        quillor_report("stopped", nlohmann::json({{"frames", frames}}).dump().c_str());
        return false;
    }
    if (w.backend->quitRequested()) {
        end(w);
        return false;
    }
    return true;
}

// The most rounds one display callback plays: a display slower than the game's pace (a slow
// phone filling its whole screen in a fade) keeps the game's time with them, only the last one
// drawn; further behind (a hidden page, a stall), the game picks up from now instead.
constexpr int kCatchUpRounds = 6;

void frame() {
    Web& w = *g_web;
    // Frames at the game's own pace whatever the display's rate.
    double now = emscripten_get_now(), step = w.engine->director().getAnimationInterval() * 1000;
    if (w.nextFrameAt == 0) w.nextFrameAt = now;
    if (now + 1 < w.nextFrameAt) return;
    if (w.benchFrames > 0) {
        w.nextFrameAt = now + step;
        bench(w);
        return;
    }
    int rounds = std::min(kCatchUpRounds, 1 + static_cast<int>((now + 1 - w.nextFrameAt) / step));
    // The frame a run stops at is drawn (its screenshot is of that frame).
    const uint64_t played = w.engine->director().getFrameCount();
    if (w.stopAt > played) rounds = static_cast<int>(std::min<uint64_t>(rounds, w.stopAt - played));
    w.nextFrameAt += rounds * step;
    if (w.nextFrameAt + step < now) w.nextFrameAt = now;
    for (int i = 0; i < rounds; ++i)
        if (!playRound(w, i + 1 == rounds)) return;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* quillor_state() {
    static std::string text;
    if (!g_web || !g_web->engine) return "null";
    text = sim::gameState(*g_web->engine, nullptr, true).dump();
    return text.c_str();
}

// Where a node shows on the page: "node 1/101" (child tags from the running scene) or "block N"
// (a block of the board), as "x,y" in CSS pixels; "" when there is no such node.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillor_locate(const char* what) {
    static std::string text;
    text.clear();
    if (!g_web || !g_web->engine) return "";
    std::string w = what, why;
    const eng::Node* node = nullptr;
    if (w.rfind("node ", 0) == 0) {
        node = g_web->engine->director().getRunningScene();
        std::stringstream tags(w.substr(5));
        std::string tag;
        while (node && std::getline(tags, tag, '/')) node = node->getChildByTag(std::atoi(tag.c_str()));
    } else if (w.rfind("block ", 0) == 0) {
        node = sim::playObjectNode(false, std::atoll(w.c_str() + 6), why);
    }
    if (!node) return "";
    eng::Vec2 at = g_web->backend->worldToPage(*g_web->engine, sim::nodeCentre(node));
    text = std::to_string(at.x) + "," + std::to_string(at.y);
    return text.c_str();
}

// Frames the canvas was drawn in (frames that would draw what it shows are left out), and frames run.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillor_frames() {
    static std::string text;
    if (!g_web || !g_web->engine) return "null";
    text = nlohmann::json({{"drawn", g_web->backend->drawnFrameCount()}, {"run", g_web->engine->director().getFrameCount()}}).dump();
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void quillor_bench(int frames) {
    if (g_web) g_web->benchFrames = frames;
}

// The second half of the start: the game itself, then its frames.
void launch(void*) {
    eng::Engine& engine = *g_web->engine;
    quillor_app_init(nullptr);
    Play_Files_Ready = [] { return quillor_play_files_ready() != 0; };
    if (!eng::launchApplication(engine, *Current_App_Delegate())) {
        eng::pageNotice("the game did not start (see the console)");
        return;
    }
    quillor_report("started", nlohmann::json({{"scene", sceneClass(engine)}}).dump().c_str());
    emscripten_set_main_loop(frame, 0, false);
}

int main() {
    static Web w;
    g_web = &w;
    eng::Size frameSize{450, 800};
    double level = quillor_option("level", 0), seedOption = quillor_option("seed", -1);
    uint64_t seed = seedOption >= 0 ? static_cast<uint64_t>(seedOption) : static_cast<uint64_t>(std::time(nullptr));
    w.stopAt = static_cast<uint64_t>(std::max(0.0, quillor_option("stopAt", 0)));
    bool offline = quillor_option("offline", 0) != 0, mute = quillor_option("mute", 0) != 0;
    std::string replayFile = textOption("replay"), why;
    if (!replayFile.empty()) {
        if (!w.replay.load(replayFile, why)) {
            eng::pageNotice("the replay cannot start: " + why);
            replayFile.clear();
        }
        w.replaying = !replayFile.empty();
    }
    // A level from the page (the editor's, compiled by its core), lent to the game for the
    // page's life and started at once.
    std::optional<replay::LevelLoan> toPlay;
    const std::string loanText = textOption("loan");
    if (!loanText.empty()) {
        toPlay = replay::loanFromText(loanText, why);
        if (toPlay) level = toPlay->level;
        else eng::pageNotice("this level cannot be played: " + why);
    }
    const bool playingSource = toPlay.has_value();
    // The page's own size is the device frame, unless a replay names the screen it was made on.
    w.followPage = true;
    for (const sim::Command& c : w.replay.setup()) {
        if (c.name == "screen") {
            frameSize = {static_cast<float>(c.number(0)), static_cast<float>(c.number(1))};
            w.followPage = false;
        }
        if (c.name == "seed" && seedOption < 0) seed = static_cast<uint64_t>(c.integer(0));
    }

    // A replay plays on a store of its own, in memory: its `store` lines and whatever it wins
    // never reach the player's saved game, whoever wrote the script.
    std::unique_ptr<eng::Store> store;
    if (w.replaying || playingSource) {
        store = std::make_unique<eng::MemoryStore>();
    } else {
        std::string problem;
        store = std::make_unique<eng::BrowserStore>("quillor.store", &problem);
        if (!problem.empty()) eng::pageNotice(problem);
    }

    eng::WebOptions wo;
    wo.frame = frameSize;
    wo.followPage = w.followPage;
    wo.audio = !mute;
    w.backend = new eng::WebBackend(wo);
    if (!w.backend->ok()) {
        eng::pageNotice("the game cannot draw in this browser: " + w.backend->error());
        delete w.backend;
        return 1;
    }
    w.engine = std::make_unique<eng::Engine>(std::unique_ptr<eng::Backend>(w.backend), std::move(store));
    eng::Engine& engine = *w.engine;
    engine.files().addSearchPath("/assets");
    static std::unique_ptr<replay::LentLevel> lent;
    if (toPlay) lent = std::make_unique<replay::LentLevel>(std::move(*toPlay));
    engine.random().seed(seed);
    if (w.replaying) w.replay.applyStore(engine.store());

    host::DesktopHostOptions ho;
    ho.offline = offline;
    w.desk = std::make_unique<host::DesktopHost>(ho);
    host::setHost(w.desk.get());
    host::attachMainQueue(&engine.mainQueue());
    w.desk->setExitHandler([] { g_web->backend->requestQuit(); });
    w.desk->setBannerHeight([] { return bannerStripHeight(); });
    w.backend->setOverlay(w.desk->overlay());
    w.backend->setTouchFilter([](eng::TouchPhase p, eng::Vec2 at) { return g_web->desk->handleTouch(p, at); });
    w.levelToStart = static_cast<int>(std::max(0.0, std::floor(level)));
    w.restPending = quillor_option("restPending", 0) != 0;
    w.backend->setInputSource([](eng::Engine& e) {
        Web& web = *g_web;
        if (web.levelToStart > 0) {
            desktop::startLevel(e, web.levelToStart, web.levelToStart, nullptr);
            web.levelToStart = 0;
        }
        if (web.replaying) web.replay.step(e, nullptr);
    });

    // The game launches in a task of its own: a phone's page answers between the two halves.
    emscripten_async_call(launch, nullptr, 0);
    return 0;
}
