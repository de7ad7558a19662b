// The engine context: creation and teardown of the pieces, the current-context pointer, the
// application's lifecycle hooks and the main loop.
#include "engine/engine.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/headless/headless_backend.h"

namespace eng {
namespace {

// Owns the life of one engine context and drives an application through it. The constructor builds
// the pieces and sets this pointer last; the destructor empties them in a fixed order and clears
// it near the end, so cleanup code can still reach the context. The launch, round and run
// functions work on an engine passed to them, while the attribute functions go through this
// pointer.
Engine* g_current = nullptr;

}  // namespace

Engine::Engine(std::unique_ptr<Backend> backend, std::unique_ptr<Store> store) {
    if (g_current) {
        std::fprintf(stderr, "engine: a second engine context was created while one exists\n");
        std::abort();
    }
    // The backend must exist before audio and device, which are handed its raw pointer, and before
    // its window size is read below.
    backend_ = backend ? std::move(backend) : std::make_unique<HeadlessBackend>();
    store_ = store ? std::move(store) : std::make_unique<MemoryStore>();
    scheduler_ = std::make_unique<Scheduler>();
    input_ = std::make_unique<Input>();
    files_ = std::make_unique<Files>();
    audio_ = std::make_unique<Audio>(backend_.get());
    device_ = std::make_unique<Device>(backend_.get());
    random_ = std::make_unique<Random>();
    queue_ = std::make_unique<MainQueue>();
    director_ = std::make_unique<Director>();
    attributes_ = std::make_unique<ContextAttributes>();
    director_->setFrameSize(backend_->windowSize());
    static std::atomic<uint64_t> serials{0};
    // Incremented before use, so the first context gets 1.
    serial_ = ++serials;
    g_current = this;
}

bool Engine::firstReport(const std::string& key) {
    std::lock_guard<std::mutex> lock(reportedMutex_);
    return reported_.insert(key).second;
}

Engine::~Engine() {
    // Scenes first (their cleanup still needs the scheduler and input), then whatever else
    // holds references, then the pool, which frees the nodes themselves.
    director_->endScenes();
    // Queued jobs run while the scheduler and input still exist, and the pool is drained after
    // them to release what they leave behind.
    queue_->drain();
    drainAutoreleasePool();
    scheduler_->clear();
    input_->clear();
    // A second drain catches objects autoreleased while the scheduler and input were being
    // cleared.
    drainAutoreleasePool();
    director_.reset();
    g_current = nullptr;
}

Engine& Engine::current() {
    if (!g_current) {
        std::fprintf(stderr, "engine: used without an engine context\n");
        std::abort();
    }
    return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

std::unique_ptr<Store> Engine::takeStore() {
    std::unique_ptr<Store> s = std::move(store_);
    // Refilled at once, so store() stays usable; references taken from it earlier now point into
    // the caller's store.
    store_ = std::make_unique<MemoryStore>();
    return s;
}

void Engine::enterBackground() {
    if (background_) return;
    // Set before the hook runs, so a repeated report from inside the hook is ignored. It changes
    // even with no application set.
    background_ = true;
    if (app_) app_->applicationDidEnterBackground();
}

void Engine::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (app_) app_->applicationWillEnterForeground();
}

void setContextAttributes(const ContextAttributes& attributes) {
    if (Engine::exists()) Engine::current().contextAttributes() = attributes;
}

ContextAttributes getContextAttributes() {
    return Engine::exists() ? Engine::current().contextAttributes() : ContextAttributes{};
}

bool launchApplication(Engine& engine, Application& app) {
    // Set before the hooks, so a background report during launch reaches the application; a failed
    // launch takes it back.
    engine.setApplication(&app);
    app.initContextAttributes();
    if (app.applicationDidFinishLaunching()) return true;
    engine.setApplication(nullptr);
    return false;
}

void runRound(Engine& engine) {
    Director& director = engine.director();
    if (director.isAnimating()) {
        director.stepFrame();
    } else {
        engine.backend().pollEvents(engine);
        // Runs after the events, so jobs they post are handled in the same round.
        engine.mainQueue().drain();
        drainAutoreleasePool();
    }
}

int runApplication(Engine& engine, Application& app) {
    if (!launchApplication(engine, app)) return 1;
    Backend& backend = engine.backend();
    while (!backend.quitRequested()) {
        runRound(engine);
        backend.pace(engine.director().getAnimationInterval());
    }
    // The engine does not own the application, so its pointer is dropped before the caller may
    // destroy it.
    engine.setApplication(nullptr);
    return 0;
}

}  // namespace eng
