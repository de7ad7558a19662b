// The desktop backend's window, renderer, events, frame pacing and URL opening.
// Depends on SDL2; drawing lives in sdl_draw.cpp, pictures in sdl_picture.cpp, sound in
// sdl_audio.cpp.
#include "engine/sdl/sdl_impl.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/device.h"
#include "engine/engine.h"

// Brings SDL up in stages, turns window events into engine input and shows finished frames. Within
// a frame, pollEvents gathers scripted and window input and delivers it, present draws, optionally
// copies and then shows the picture, and pace sleeps until the next frame is due. They share one
// Impl holding the options, window, renderer and frame schedule. The constructor stops at the
// first stage that fails, leaving ok() false and the reason in error(), and the destructor undoes
// whichever stages were reached.
extern char** environ;

namespace eng {

Color4B Pixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Rows are stored one after another at four bytes a pixel: in a picture 450 wide, (2, 1)
    // starts at byte (450 + 2) * 4 = 1808. The casts make the product size_t, so a large picture
    // does not overflow int.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

namespace {

// The window's starting size: the frame, shrunk (keeping its shape) to 90% of the screen.
Size startingWindow(const SdlOptions& o) {
    // An explicit window size wins, but only when both sides are positive.
    if (o.window.width > 0 && o.window.height > 0) return o.window;
    Size w = o.frame;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // The tighter side decides. A 450x800 frame on a usable 1366x728 screen gives min(2.73,
        // 0.819) = 0.819 and so a 368x655 window; a limit of 1 or more leaves the frame's size, as
        // does a failed bounds query.
        float limit = std::min(usable.w * 0.9f / w.width, usable.h * 0.9f / w.height);
        if (limit < 1) w = {std::floor(w.width * limit), std::floor(w.height * limit)};
    }
    return w;
}

// The full path of an executable on the PATH, or "".
std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return "";
    std::string all = path;
    size_t start = 0;
    // The last entry has no colon after it, so its end is the string's size and start then moves
    // past it. For "/usr/bin:/bin" start goes 0, 9, 14, and 14 > 13 ends the loop.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        // An empty entry conventionally means the current directory; it is skipped, so nothing is
        // picked up from there by that route.
        if (!dir.empty()) {
            std::string full = dir + "/" + program;
            struct stat st {};
            // access() alone would also accept a directory, whose execute bit means it may be
            // searched, hence the regular-file test.
            if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return full;
        }
        start = end + 1;
    }
    return "";
}

}  // namespace

SdlBackend::SdlBackend(SdlOptions options) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.options = options;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        m.error = std::string("cannot start the video system: ") + SDL_GetError();
        return;
    }
    // Tells the destructor that SDL_Quit is owed, even if a later stage fails.
    m.videoUp = true;
    // SDL reads this hint when a texture is created, so it has to be set before the first one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    Size start = startingWindow(options);
    // With high DPI allowed, the renderer's output can have more pixels than the window has units;
    // pollEvents scales mouse positions for that.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                static_cast<int>(start.width), static_cast<int>(start.height), flags);
    if (!m.window) {
        m.error = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    m.renderer = SDL_CreateRenderer(m.window, -1, rflags);
    // Falls back to software drawing when no accelerated renderer can be had; this one is made
    // without the vsync flag.
    if (!m.renderer) m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    if (!m.renderer) {
        m.error = std::string("cannot create a renderer: ") + SDL_GetError();
        return;
    }
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    m.throttle.start(m.renderer);
    // IMG_Init returns the set of loaders that are ready, not an error code, so the PNG bit itself
    // is tested.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        m.error = std::string("cannot start the picture loader: ") + IMG_GetError();
        return;
    }
    if (TTF_Init() != 0) {
        m.error = std::string("cannot start the font renderer: ") + TTF_GetError();
        return;
    }
    // openAudio logs its own failure and returns, so a missing device does not keep ok from
    // becoming true.
    if (options.audio) m.openAudio();
    m.ok = true;
}

// Tears down in dependency order: drawing resources and the throttle's fence go while the renderer
// and its GL context still exist, then the renderer, then its window. Each step copes with a
// constructor that stopped early.
SdlBackend::~SdlBackend() {
    Impl& m = *impl_;
    m.closeAudio();
    m.releaseDrawing();
    m.throttle.stop();
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    if (m.renderer) SDL_DestroyRenderer(m.renderer);
    if (m.window) SDL_DestroyWindow(m.window);
    // WNOHANG collects openers that have already ended without holding up the exit for one still
    // running.
    for (pid_t pid : m.children) ::waitpid(pid, nullptr, WNOHANG);
    if (m.videoUp) SDL_Quit();
}

bool SdlBackend::ok() const { return impl_->ok; }
const std::string& SdlBackend::error() const { return impl_->error; }
bool SdlBackend::hasAudio() const { return impl_->audio; }
// Resizing the real window does not change this: the game keeps its fixed frame, and pollEvents
// maps positions back into it.
Size SdlBackend::windowSize() const { return impl_->options.frame; }
bool SdlBackend::quitRequested() const { return impl_->quit; }
void SdlBackend::requestQuit() { impl_->quit = true; }
void SdlBackend::setOverlay(Node* overlay) { impl_->overlay = overlay; }
void SdlBackend::setTouchFilter(std::function<bool(TouchPhase, Vec2)> f) { impl_->input.setTouchFilter(std::move(f)); }
void SdlBackend::setEventObserver(std::function<void(const Event&)> o) { impl_->input.setEventObserver(std::move(o)); }
void SdlBackend::setInputSource(std::function<void(Engine&)> s) { impl_->input.setInputSource(std::move(s)); }
void SdlBackend::setFrameHook(std::function<void(Engine&)> hook) { impl_->frameHook = std::move(hook); }
void SdlBackend::setCapture(bool capture) { impl_->capture = capture; }
const Pixels& SdlBackend::lastFrame() const { return impl_->lastFrame; }
size_t SdlBackend::lastBatchCount() const { return impl_->lastBatches; }
size_t SdlBackend::lastQuadCount() const { return impl_->lastQuads; }
SDL_Renderer* SdlBackend::renderer() const { return impl_->renderer; }
SDL_Window* SdlBackend::window() const { return impl_->window; }
SDL_Texture* SdlBackend::texture(const std::string& path) { return impl_->textureFor(path, true); }

size_t SdlBackend::pictureTextureCount() const {
    size_t n = 0;
    for (const auto& [name, p] : impl_->textures) n += p.texture != nullptr;
    return n;
}

size_t SdlBackend::labelTextureCount() const {
    size_t n = 0;
    for (const auto& [label, e] : impl_->labels) n += e.texture != nullptr;
    return n;
}

// A desktop has no vibration motor.
void SdlBackend::vibrate(float) {}

bool SdlBackend::openURL(const std::string& url) {
    // Printed and flushed before any check, so the line appears even when the URL cannot be
    // opened.
    std::printf("open URL: %s\n", url.c_str());
    std::fflush(stdout);
    std::string opener = onPath("xdg-open");
    if (opener.empty()) {
        logPrint(LogPriority::Info, "sdl", "no xdg-open on the PATH; URL not opened: %s", url.c_str());
        return false;
    }
    // A leading dash would be read as an option of the opener, not as the address.
    if (url.empty() || url[0] == '-') {
        logPrint(LogPriority::Warn, "sdl", "not an address, not opened: %s", url.c_str());
        return false;
    }
    std::string arg0 = "xdg-open";
    std::vector<char*> argv{arg0.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn does not search the PATH, so it gets the full path found above, and it returns
    // the error number itself instead of setting errno.
    int rc = ::posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        logPrint(LogPriority::Warn, "sdl", "cannot start %s: error %d", opener.c_str(), rc);
        return false;
    }
    // Remembered so that pollEvents can reap the process; otherwise it would stay a zombie after
    // it ends.
    impl_->children.push_back(pid);
    return true;
}

void SdlBackend::pollEvents(Engine& engine) {
    Impl& m = *impl_;
    // Reap finished URL openers.
    for (size_t i = 0; i < m.children.size();) {
        // waitpid gives 0 while the child runs, its pid once it has ended and -1 when there is
        // nothing to wait for; both nonzero results drop the entry. The index stays put after an
        // erase because the next pid slides into its place.
        if (::waitpid(m.children[i], nullptr, WNOHANG) != 0) m.children.erase(m.children.begin() + static_cast<long>(i));
        else ++i;
    }
    m.input.pollSource(engine);
    if (!m.window) return;
    Director& director = engine.director();
    // Takes a mouse position through window units, output pixels and frame points to world space.
    // With a 450x800 window and 900x1600 output the ratios are 2, so (100, 200) becomes pixel
    // (200, 400) before the letterbox fit is undone. Sizes are read on each call, so a resize
    // counts at once.
    auto toWorld = [&](int x, int y) {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(m.window, &ww, &wh);
        SDL_GetRendererOutputSize(m.renderer, &pw, &ph);
        float rx = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1;
        float ry = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1;
        FrameFit fit = fitFrame(m.options.frame, Size(static_cast<float>(pw), static_cast<float>(ph)));
        Vec2 frame = windowToFrame(fit, Vec2(static_cast<float>(x) * rx, static_cast<float>(y) * ry));
        return director.frameToWorld(frame);
    };
    auto touch = [&](TouchPhase phase, int x, int y) { m.input.touch(phase, toWorld(x, y)); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // Only raises the flag; the events still queued are handled as usual.
                m.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) m.quit = true;
                else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) engine.enterBackground();
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED) engine.enterForeground();
                break;
            case SDL_MOUSEBUTTONDOWN:
                // mouseDown keeps touches paired: a second press without a release starts no new
                // touch.
                if (e.button.button == SDL_BUTTON_LEFT && !m.mouseDown) {
                    m.mouseDown = true;
                    touch(TouchPhase::Began, e.button.x, e.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                // Movement without the button held is hovering, which a touch screen does not
                // have, so it is dropped.
                if (m.mouseDown) touch(TouchPhase::Moved, e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && m.mouseDown) {
                    m.mouseDown = false;
                    touch(TouchPhase::Ended, e.button.x, e.button.y);
                }
                break;
            case SDL_KEYUP: {
                // Keys count on release, so holding one down yields a single key event.
                if (e.key.repeat) break;
                SDL_Keycode k = e.key.keysym.sym;
                KeyCode code = (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) ? KeyCode::Back : KeyCode::Other;
                m.input.key(code);
                break;
            }
            default:
                break;
        }
    }
    // Runs once, after SDL's queue has been emptied, so everything that arrived has been noted
    // first.
    m.input.deliver(engine);
}

void SdlBackend::present(Engine& engine) {
    Impl& m = *impl_;
    if (!m.renderer) return;
    m.drawFrame(engine);
    // captureFrame sizes and zeroes its output before reading, so a failed read would leave a
    // blank picture of full size. Resetting it to 0x0 lets savePNG report that no frame was
    // captured.
    if (m.capture && !captureFrame(m.lastFrame)) m.lastFrame = {};
    if (m.frameHook) m.frameHook(engine);
    // Capture and hook come before this call because the back buffer's contents are undefined once
    // it has been presented.
    SDL_RenderPresent(m.renderer);
    m.throttle.frameShown();
}

void FrameThrottle::start(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // The prefix also matches SDL's "opengles" and "opengles2" renderers. With another renderer no
    // GL functions are fetched.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return;
    if (!SDL_GL_GetCurrentContext()) return;
    flush = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
    finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    if (SDL_GL_ExtensionSupported("GL_ARB_sync") || SDL_GL_ExtensionSupported("GL_APPLE_sync")) {
        const bool apple = !SDL_GL_ExtensionSupported("GL_ARB_sync");
        fenceSync = reinterpret_cast<decltype(fenceSync)>(SDL_GL_GetProcAddress(apple ? "glFenceSyncAPPLE" : "glFenceSync"));
        clientWaitSync = reinterpret_cast<decltype(clientWaitSync)>(
            SDL_GL_GetProcAddress(apple ? "glClientWaitSyncAPPLE" : "glClientWaitSync"));
        deleteSync = reinterpret_cast<decltype(deleteSync)>(SDL_GL_GetProcAddress(apple ? "glDeleteSyncAPPLE" : "glDeleteSync"));
    }
    // fenceSync doubles as the switch for the fence method: if one needed function is missing it
    // is cleared, and frameShown falls back to finish.
    if (!fenceSync || !clientWaitSync || !deleteSync || !flush) fenceSync = nullptr;
}

void FrameThrottle::frameShown() {
    if (fenceSync) {
        constexpr unsigned kCommandsComplete = 0x9117, kFlushCommands = 0x1;  // GL_SYNC_GPU_COMMANDS_COMPLETE, GL_SYNC_FLUSH_COMMANDS_BIT
        if (previous) {
            // Waits for the frame before this one, not the one just shown, so the processor can
            // run about one frame ahead of the graphics card but no further. The timeout is in
            // nanoseconds.
            clientWaitSync(previous, kFlushCommands, 1'000'000'000ull);  // a second at most: a stuck driver never hangs the game
            deleteSync(previous);
        }
        previous = fenceSync(kCommandsComplete, 0);
        // Sends the new fence to the driver now, so that it can complete before the next call
        // waits on it.
        flush();
    } else if (finish) {
        // Without fences this waits for the current frame's drawing to complete, giving up the
        // overlap between processor and graphics card.
        finish();
    }
}

void FrameThrottle::stop() {
    if (previous && deleteSync) deleteSync(previous);
    previous = nullptr;
}

// Waits until a frame's time has passed since the last one. Behind by more than a frame, the
// schedule restarts from now instead of running frames back to back to catch up.
void SdlBackend::pace(double seconds) {
    Impl& m = *impl_;
    if (!m.options.pace) return;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t step = static_cast<uint64_t>(seconds * static_cast<double>(freq));
    uint64_t now = SDL_GetPerformanceCounter();
    // Zero marks the first call. With a step of 16.7 ms and a frame due at 100 ms, arriving at 105
    // skips the wait but keeps the next due time at 116.7, so a small delay is made up; arriving
    // at 120 restarts the schedule there.
    if (m.nextFrameAt == 0 || now > m.nextFrameAt + step) m.nextFrameAt = now;
    if (now < m.nextFrameAt) {
        // Rounds down to whole milliseconds, so the wake-up may be aimed up to 1 ms early. The due
        // time advances by the exact step, so this does not add up over frames.
        uint64_t waitMs = (m.nextFrameAt - now) * 1000 / freq;
        if (waitMs > 0) SDL_Delay(static_cast<Uint32>(waitMs));
    }
    m.nextFrameAt += step;
}

bool SdlBackend::captureFrame(Pixels& out) {
    Impl& m = *impl_;
    if (!m.renderer) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m.renderer, &w, &h);
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    // The clip rectangle would limit what is read: lift it for the read.
    SDL_RenderSetClipRect(m.renderer, nullptr);
    // On a little-endian machine this format lays the bytes out as R, G, B, A, the order
    // Pixels::at reads; savePNG names the same format.
    if (SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, out.rgba.data(), w * 4) != 0) {
        logPrint(LogPriority::Warn, "sdl", "cannot read the frame back: %s", SDL_GetError());
        return false;
    }
    return true;
}

bool SdlBackend::savePNG(const Pixels& p, const std::string& path, std::string* why) const {
    if (p.width <= 0 || p.height <= 0) {
        if (why) *why = "no frame was captured";
        return false;
    }
    // The surface borrows the pixel memory without copying it, so p must outlive it, and freeing
    // the surface leaves the pixels alone. The const_cast is there because SDL takes a non-const
    // pointer; saving only reads.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(p.rgba.data()), p.width, p.height, 32,
                                                        p.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) {
        if (why) *why = SDL_GetError();
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    // Freed before the result is examined, so the failure path releases it too.
    SDL_FreeSurface(s);
    if (rc != 0) {
        if (why) *why = std::string("cannot write ") + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace eng
