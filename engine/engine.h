// The engine context: one object holding the director, scheduler, input, files, store, audio,
// device, random source and main-thread queue. Tests create one afresh and destroy it; there is
// no other hidden global state. Game code reaches the current context through the shortcuts.
#pragma once
#include <memory>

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

class Engine {
public:
    // Becomes the current context. Only one exists at a time.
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
void setContextAttributes(const ContextAttributes& attributes);
ContextAttributes getContextAttributes();

// Runs an application until the backend asks to quit: launch, then frames paced by the
// director's animation interval (the SDL backend waits for vsync). Returns the exit status.
int runApplication(Engine& engine, Application& app);

}  // namespace eng
