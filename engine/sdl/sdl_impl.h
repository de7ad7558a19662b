// Private state of the desktop backend, shared by its window, drawing and sound sources.
// Depends on SDL2 and its image, font and mixer libraries.
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/node.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/window_input.h"

namespace eng {


// A picture's texture; null when the picture could not be used (remembered: one warning).
struct PictureTexture {
    SDL_Texture* texture = nullptr;
    uint64_t lastUsed = 0;  // the frame it was last drawn in
    bool pinned = false;    // handed out by SdlBackend::texture(): kept for good
};

struct LabelTexture {
    std::string text, font;
    float fontSize = 0;
    int outline = 0, pointSize = 0;
    Color4B fill, outlineColor;
    TextAlign align = TextAlign::Center;
    SDL_Texture* texture = nullptr;
    uint64_t lastUsed = 0;
};

// A GL driver may let frames pile up: SDL's offscreen video driver draws into an EGL pbuffer,
// whose buffer swap does nothing (no flush, no wait), so a game drawing as fast as it can queues
// frame after frame of commands, and their vertex and texture uploads, inside the driver (Mesa's
// software rasterizer reached 0.7-1.2 GB in 480 frames). A window system's swap waits for the
// frame shown before; this does the same wherever the swap does not: after each present it
// waits until the frame before has been drawn (a fence where the driver has them, else the
// whole frame).
struct FrameThrottle {
    using Sync = struct __GLsync*;
    Sync (*fenceSync)(unsigned condition, unsigned flags) = nullptr;
    unsigned (*clientWaitSync)(Sync sync, unsigned flags, uint64_t timeout) = nullptr;
    void (*deleteSync)(Sync sync) = nullptr;
    void (*flush)() = nullptr;
    void (*finish)() = nullptr;
    Sync previous = nullptr;

    // Looks at the renderer just made (its GL context current); a renderer that is not GL is
    // left alone.
    void start(SDL_Renderer* renderer);
    void frameShown();
    void stop();
};

struct SdlBackend::Impl {
    SdlOptions options;
    std::string error;
    bool ok = false, quit = false, videoUp = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;

    // Input: the mouse as one touch.
    bool mouseDown = false;
    WindowInput input;
    Node* overlay = nullptr;

    // Drawing: caches and the batch being filled.
    std::unordered_map<std::string, PictureTexture> textures;  // by the name the node uses
    std::map<std::string, TTF_Font*> fonts;                  // by path, size and outline
    std::unordered_map<const Label*, LabelTexture> labels;
    std::vector<Node*> order;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Texture* batchTexture = nullptr;
    SDL_BlendMode batchBlend = SDL_BLENDMODE_BLEND;
    size_t batches = 0, quads = 0, lastBatches = 0, lastQuads = 0;
    uint64_t frame = 0;
    int outW = 0, outH = 0;  // the window in pixels, this frame
    bool capture = false;
    Pixels lastFrame;
    std::function<void(Engine&)> frameHook;

    // Pacing.
    uint64_t nextFrameAt = 0;
    FrameThrottle throttle;

    // Sound.
    bool audio = false;
    Mix_Music* music = nullptr;
    std::string musicPath;
    std::map<std::string, Mix_Chunk*> chunks;
    std::map<unsigned, int> channelOf;  // effect id -> mixer channel
    std::vector<unsigned> idOnChannel;  // mixer channel -> effect id (0 none)
    std::vector<float> gainOnChannel;
    float effectsVolume = 1, musicVolume = 1;

    // Children started by openURL, reaped without waiting.
    std::vector<pid_t> children;

    void openAudio();
    void closeAudio();
    void drawFrame(Engine& engine);
    SDL_Texture* textureFor(const std::string& name, bool pin = false);
    SDL_Texture* loadPicture(const std::string& path);
    TTF_Font* fontFor(const std::string& path, int pointSize, int outline);
    SDL_Texture* labelTexture(const Label& label, float pixelsPerUnit);
    void flush();
    void quad(SDL_Texture* texture, SDL_BlendMode blend, const Affine& toPixels, const Rect& local,
              float u0, float v0, float u1, float v1, SDL_Color color);
    void releaseUnused();
    void releaseDrawing();
};

}  // namespace eng
