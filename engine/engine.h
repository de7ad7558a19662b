// The engine context: one object holding the director, scheduler, input, files, store, audio,
// device, random source, main-thread queue, the warnings already reported, the nodes' order of
// arrival and the font and picture caches. Tests create one afresh and destroy it, and a new
// context starts from none of the old one's state. Game code reaches the current context through
// the shortcuts.
//
// What is process-wide, and why:
// - the current-context pointer behind those shortcuts, and the counter behind serial();
// - the autorelease pool (ref.cpp): Ref sits below the engine, so an object made while no context
//   exists must still have an owner; every frame and every context's teardown drain it, so it is
//   empty whenever no frame runs;
// - the log (device.cpp): lines written before any context exists (the host and the bridge start
//   first) or from host threads during a teardown must not be lost; clearLog() empties it;
// - a media cache for measurements made while no context exists (media.cpp).
#pragma once
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/backend.h"
#include "engine/device.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/main_queue.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/scheduler.h"
#include "engine/store.h"
#include "engine/time.h"
#include "engine/value.h"

namespace eng {

// The font and picture caches of a context (media.cpp).
struct MediaCache;
MediaCache* newMediaCache();
void deleteMediaCache(MediaCache* cache);

class Engine {
public:
    // Becomes the current context. Only one exists at a time (a second one aborts). A null
    // backend means headless, a null store an in-memory one. The director's frame size comes
    // from the backend's window size.
    Engine(std::unique_ptr<Backend> backend, std::unique_ptr<Store> store);
    ~Engine();  // ends the scenes, runs the pool, releases everything it owns
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    Director& director() { return *director_; }
    Scheduler& scheduler() { return *scheduler_; }
    Input& input() { return *input_; }
    Files& files() { return *files_; }
    Store& store() { return *store_; }
    Audio& audio() { return *audio_; }
    Device& device() { return *device_; }
    Random& random() { return *random_; }
    MainQueue& mainQueue() { return *queue_; }
    Backend& backend() { return *backend_; }
    // Replaces the store (the simulator's `restart` keeps the old one's contents elsewhere).
    void setStore(std::unique_ptr<Store> store) { store_ = std::move(store); }
    // Hands the store over (to outlive this context) and goes on with an empty memory store.
    std::unique_ptr<Store> takeStore();

    // The application whose hooks the platform calls (set by runApplication, or by a driver
    // such as the simulator that runs frames itself). Backends report the app leaving and
    // coming back through these two; each calls the matching hook once per change.
    void setApplication(class Application* app) { app_ = app; }
    class Application* application() const { return app_; }
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return background_; }

    struct ContextAttributes& contextAttributes() { return *attributes_; }
    // Tells this context from every other one of the process (never 0), even one made later at
    // the same address.
    uint64_t serial() const { return serial_; }

    // True the first time `key` is asked about in this context: a content fault is worth one log
    // line per run, not one per frame. Safe from any thread.
    bool firstReport(const std::string& key);
    // The next order of arrival of a node; ties of z-order draw in this order.
    uint64_t nextArrival() { return ++arrivals_; }
    // Font faces and picture sizes met in this context.
    MediaCache& mediaCache() { return *media_; }

private:
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<MainQueue> queue_;
    std::unique_ptr<Director> director_;
    std::unique_ptr<struct ContextAttributes> attributes_;
    std::mutex reportedMutex_;
    std::set<std::string> reported_;
    uint64_t arrivals_ = 0;
    // Declared last: destroyed first of the members, after the destructor has freed the nodes.
    std::unique_ptr<MediaCache, void (*)(MediaCache*)> media_{newMediaCache(), deleteMediaCache};
    class Application* app_ = nullptr;
    bool background_ = false;
    uint64_t serial_ = 0;
};

inline Director& director() { return Engine::current().director(); }
inline Scheduler& scheduler() { return Engine::current().scheduler(); }
inline Input& input() { return Engine::current().input(); }
inline Files& files() { return Engine::current().files(); }
inline Store& store() { return Engine::current().store(); }
inline Audio& audio() { return Engine::current().audio(); }
inline Device& device() { return Engine::current().device(); }
inline MainQueue& mainQueue() { return Engine::current().mainQueue(); }

// Surface attributes an application asks for before its window exists.
struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisamples = 0;
};

// The application delegate: the hooks the platform calls.
class Application {
public:
    virtual ~Application() = default;
    virtual void initContextAttributes() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};
// The current engine's surface attributes (the defaults when no engine exists).
void setContextAttributes(const ContextAttributes& attributes);
ContextAttributes getContextAttributes();

// Runs an application until the backend asks to quit: the attributes hook, the launch hook,
// then frames paced by the director's animation interval (the backend's pace). While the
// director's animation is stopped, no frame is stepped but input is still gathered and the
// main-thread queue still runs. Returns the exit status (1 when the launch hook fails).
int runApplication(Engine& engine, Application& app);
// The same in pieces, for a platform that owns the loop (a browser calls back once a frame):
// the attributes and launch hooks (false when launching fails), then one round of the loop.
bool launchApplication(Engine& engine, Application& app);
void runRound(Engine& engine);

}  // namespace eng
