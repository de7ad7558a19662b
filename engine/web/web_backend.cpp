// The browser backend: the WebGL context, the canvas size, input events, and the quads of
// the scene drawn in batches of up to four textures. Pictures and label texts are cached per
// name and per label, and give their textures back when not drawn for a while, as on the desktop.
// A frame that would draw exactly what the canvas already shows is not drawn: the browser then
// composites nothing new, which on a phone saves the battery and where WebGL is drawn in software
// (a phone without a usable GPU, a headless browser) turns a still splash's 60 ms frames into
// nothing at all.
#include "engine/web/web_backend.h"

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/web/web_store.h"
#include "engine/web/web_text.h"

// Sound lives in web_audio.js, linked as a JavaScript library.
extern "C" {
void quillor_audio_music_play(const char* path, int loop);
void quillor_audio_music_stop();
void quillor_audio_music_volume(float volume);
void quillor_audio_effect_play(unsigned id, const char* path, int loop, float gain);
void quillor_audio_effect_stop(unsigned id);
void quillor_audio_effects_volume(float volume);
void quillor_audio_end();
void quillor_audio_away(int away);
}

namespace eng {
namespace {

const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
attribute float aUnit;
uniform vec2 uView;
varying vec2 vUv;
varying vec4 vColor;
varying float vUnit;
void main() {
    gl_Position = vec4(aPos.x / uView.x * 2.0 - 1.0, 1.0 - aPos.y / uView.y * 2.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
    vUnit = aUnit;
}
)";

// A quad names one of four texture units, so that one call draws quads of up to four pictures.
// Software WebGL pays for the branch on every pixel: four units drew the heaviest board fastest
// (2.75 ms a frame, against 2.9 with two and 3.1 with eight).
const int kUnits = 4;
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uT0, uT1, uT2, uT3;
varying vec2 vUv;
varying vec4 vColor;
varying float vUnit;
void main() {
    vec4 c;
    if (vUnit < 1.5) c = vUnit < 0.5 ? texture2D(uT0, vUv) : texture2D(uT1, vUv);
    else c = vUnit < 2.5 ? texture2D(uT2, vUv) : texture2D(uT3, vUv);
    gl_FragColor = c * vColor;
}
)";

struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
    uint8_t unit, pad[3];
};

struct Texture {
    GLuint id = 0;  // 0: the picture could not be used (remembered: one warning)
    uint64_t lastUsed = 0;
};

struct LabelEntry {
    TextStyle style;
    GLuint id = 0;
    uint64_t lastUsed = 0;
};

// A shader compiled; whether it compiled is asked later (asking waits for the GPU's compiler).
GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// Why a shader did not compile, or "".
std::string compileProblem(GLuint shader) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return "";
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    return std::string("shader: ") + log;
}

// A texture bound on unit 0, filtered and clamped, with nothing in it yet.
GLuint newTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

GLuint upload(const uint8_t* rgba, int w, int h) {
    GLuint id = newTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return id;
}

// The pictures the page has had the browser decode (off the page's thread, as it loaded them:
// ImageBitmaps, neither premultiplied nor colour-converted, so their pixels are the file's),
// by full path. True when `path` is one; its pixels then go into the bound texture.
EM_JS(int, quillor_browser_picture, (const char* path, int upload), {
    var pictures = Module.quillorPictures, p = pictures && pictures.get(UTF8ToString(path));
    if (!p) return 0;
    if (upload) GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, p);
    return 1;
});

// The context and the texture objects behind the program's names, for the page's tests.
EM_JS(void, quillor_share_gl, (), {
    Module.quillorGL = {context: GLctx, textures: GL.textures};
});

}  // namespace

struct WebBackend::Impl {
    WebOptions options;
    std::string error;
    bool ok = false, quit = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    GLuint program = 0, buffer = 0, indexBuffer = 0, white = 0;
    GLuint vertexShader = 0, fragmentShader = 0;
    bool programChecked = false;
    GLint viewUniform = -1;
    int width = 0, height = 0;  // the canvas in pixels, this frame
    double ratio = 1;           // device pixels per CSS pixel

    // Input: the mouse or the first finger as one touch.
    bool pointerDown = false;
    long finger = -1;
    WindowInput input;
    Node* overlay = nullptr;

    std::unordered_map<std::string, Texture> textures;
    std::unordered_map<const Label*, LabelEntry> labels;
    std::vector<Node*> order;
    // A frame's quads go up in one buffer; a batch is a run of them with one blend and at most
    // one texture per unit.
    struct Batch {
        GLuint textures[kUnits];
        int units;
        bool additive;
        size_t first, count;  // in indices
        bool operator==(const Batch& o) const {
            return units == o.units && additive == o.additive && first == o.first && count == o.count &&
                   std::equal(textures, textures + units, o.textures);
        }
    };
    // Up to 65535 vertices (16-bit indices): a frame is one or more of them, kept whole until it
    // is known whether the frame differs from the one the canvas shows.
    struct Segment {
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        std::vector<Batch> batches;
        bool operator==(const Segment& o) const {
            return batches == o.batches && indices == o.indices && vertices.size() == o.vertices.size() &&
                   (vertices.empty() || std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(Vertex)) == 0);
        }
    };
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Batch> pending;
    std::vector<Segment> segments, shown;  // this frame's, and those the canvas shows
    // What else decides the canvas's pixels: its size, the clip, and every texture's content
    // (counted up on each upload or release, since a released name can come back for another
    // picture).
    struct Shown {
        int width = 0, height = 0, clip[4] = {};
        uint64_t textures = 0;
        bool operator==(const Shown& o) const {
            return width == o.width && height == o.height && std::equal(clip, clip + 4, o.clip) && textures == o.textures;
        }
    } shownState;
    bool drawn = false;        // the canvas holds a frame of ours
    bool drawEvery = false;    // no frame is left out (timing every frame's drawing)
    bool drawSkipped = false;  // frames played, none drawn
    uint64_t textureChanges = 0, drawnFrames = 0;
    size_t batches = 0, quads = 0, lastBatches = 0, lastQuads = 0;
    uint64_t frame = 0;

    void fitCanvas();
    bool checkProgram();
    void touch(TouchPhase phase, double cssX, double cssY);
    GLuint pictureTexture(const std::string& name);
    GLuint labelTexture(const Label& label, float pixelsPerUnit);
    void cut();
    void submit(const Segment& segment);
    void quad(GLuint texture, bool additive, const DrawQuad& q);
    void releaseUnused();
};

namespace {

WebBackend::Impl* g_impl = nullptr;  // for the page's back gesture

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto* m = static_cast<WebBackend::Impl*>(data);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    double x = e->targetX, y = e->targetY;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && !m->pointerDown) {
        m->pointerDown = true;
        m->touch(TouchPhase::Began, x, y);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && m->pointerDown && m->finger < 0) {
        m->touch(TouchPhase::Moved, x, y);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && m->pointerDown && m->finger < 0) {
        m->pointerDown = false;
        m->touch(TouchPhase::Ended, x, y);
    }
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto* m = static_cast<WebBackend::Impl*>(data);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && !m->pointerDown) {
            m->pointerDown = true;
            m->finger = t.identifier;
            m->touch(TouchPhase::Began, t.targetX, t.targetY);
        } else if (t.identifier == m->finger) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                m->touch(TouchPhase::Moved, t.targetX, t.targetY);
            } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
                m->pointerDown = false;
                m->finger = -1;
                m->touch(TouchPhase::Ended, t.targetX, t.targetY);
            }
        }
    }
    return EM_TRUE;  // no mouse events made up from the touches
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* data) {
    auto* m = static_cast<WebBackend::Impl*>(data);
    if (e->repeat) return EM_FALSE;
    std::string key = e->key;
    KeyCode code = key == "Escape" || key == "Backspace" || key == "GoBack" ? KeyCode::Back : KeyCode::Other;
    m->input.key(code);
    return code == KeyCode::Back ? EM_TRUE : EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    quillor_audio_away(e->hidden ? 1 : 0);
    if (!Engine::exists()) return EM_FALSE;
    if (e->hidden) Engine::current().enterBackground();
    else Engine::current().enterForeground();
    return EM_FALSE;
}

}  // namespace

WebBackend::WebBackend(WebOptions options) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.options = options;
    EmscriptenWebGLContextAttributes attr;
    emscripten_webgl_init_context_attributes(&attr);
    attr.alpha = EM_FALSE;
    attr.depth = EM_FALSE;
    attr.stencil = EM_FALSE;
    attr.antialias = EM_FALSE;
    attr.preserveDrawingBuffer = EM_TRUE;  // the page and its tests read frames back
    // Plain WebGL 1 draws everything: turning on every extension the browser has took a phone
    // tens of milliseconds of the start.
    attr.enableExtensionsByDefault = EM_FALSE;
    m.context = emscripten_webgl_create_context(options.canvas, &attr);
    if (m.context <= 0) {
        m.error = "this browser gives the page no WebGL context (error " + std::to_string(m.context) + ")";
        return;
    }
    emscripten_webgl_make_context_current(m.context);
    quillor_share_gl();
    // Compiled and linked beside the program's start; checked at the first frame.
    m.vertexShader = compile(GL_VERTEX_SHADER, kVertexShader);
    m.fragmentShader = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    m.program = glCreateProgram();
    glAttachShader(m.program, m.vertexShader);
    glAttachShader(m.program, m.fragmentShader);
    glBindAttribLocation(m.program, 0, "aPos");
    glBindAttribLocation(m.program, 1, "aUv");
    glBindAttribLocation(m.program, 2, "aColor");
    glBindAttribLocation(m.program, 3, "aUnit");
    glLinkProgram(m.program);
    glGenBuffers(1, &m.buffer);
    glGenBuffers(1, &m.indexBuffer);
    const uint8_t white[4] = {255, 255, 255, 255};
    m.white = upload(white, 1, 1);
    glEnable(GL_BLEND);

    emscripten_set_mousedown_callback(options.canvas, &m, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(options.canvas, &m, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(options.canvas, &m, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(options.canvas, &m, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(options.canvas, &m, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(options.canvas, &m, EM_TRUE, onTouch);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(&m, EM_TRUE, onVisibility);
    g_impl = &m;
    m.fitCanvas();
    if (options.followPage) m.options.frame = pageFrame();
    m.ok = true;
}

WebBackend::~WebBackend() {
    Impl& m = *impl_;
    if (g_impl == &m) g_impl = nullptr;
    if (m.context > 0) {
        for (auto& [name, t] : m.textures) if (t.id) glDeleteTextures(1, &t.id);
        for (auto& [label, e] : m.labels) if (e.id) glDeleteTextures(1, &e.id);
        emscripten_webgl_destroy_context(m.context);
    }
}

bool WebBackend::ok() const { return impl_->ok; }
const std::string& WebBackend::error() const { return impl_->error; }
Size WebBackend::windowSize() const { return impl_->options.frame; }
// From the canvas's pixels, so that the frame fills them exactly (no bar of a rounded pixel).
Size WebBackend::pageFrame() const {
    const Impl& m = *impl_;
    return {static_cast<float>(m.width / m.ratio), static_cast<float>(m.height / m.ratio)};
}
void WebBackend::setFrame(Size frame) { impl_->options.frame = frame; }
bool WebBackend::quitRequested() const { return impl_->quit; }
void WebBackend::requestQuit() { impl_->quit = true; }
void WebBackend::setOverlay(Node* overlay) { impl_->overlay = overlay; }
void WebBackend::setTouchFilter(std::function<bool(TouchPhase, Vec2)> f) { impl_->input.setTouchFilter(std::move(f)); }
void WebBackend::setEventObserver(std::function<void(const Event&)> o) { impl_->input.setEventObserver(std::move(o)); }
void WebBackend::setInputSource(std::function<void(Engine&)> s) { impl_->input.setInputSource(std::move(s)); }
size_t WebBackend::lastBatchCount() const { return impl_->lastBatches; }
size_t WebBackend::lastQuadCount() const { return impl_->lastQuads; }
uint64_t WebBackend::drawnFrameCount() const { return impl_->drawnFrames; }
void WebBackend::setDrawEveryFrame(bool every) { impl_->drawEvery = every; }
void WebBackend::setDrawSkipped(bool skipped) { impl_->drawSkipped = skipped; }

Vec2 WebBackend::worldToPage(Engine& engine, Vec2 world) const {
    const Impl& m = *impl_;
    FrameFit fit = fitFrame(m.options.frame, Size(static_cast<float>(m.width), static_cast<float>(m.height)));
    Vec2 pixel = worldToPixels(engine.director(), m.options.frame, fit).apply(world);
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(m.options.canvas, &cssW, &cssH);
    float rx = m.width > 0 ? static_cast<float>(cssW / m.width) : 1, ry = m.height > 0 ? static_cast<float>(cssH / m.height) : 1;
    return {pixel.x * rx, pixel.y * ry};
}

void WebBackend::backGesture() { impl_->input.key(KeyCode::Back); }

void WebBackend::musicPlay(const std::string& path, bool loop) {
    if (impl_->options.audio) quillor_audio_music_play(path.c_str(), loop ? 1 : 0);
}
void WebBackend::musicStop() { quillor_audio_music_stop(); }
void WebBackend::musicSetVolume(float volume) { quillor_audio_music_volume(volume); }
void WebBackend::effectPlay(unsigned id, const std::string& path, bool loop, float gain) {
    if (impl_->options.audio) quillor_audio_effect_play(id, path.c_str(), loop ? 1 : 0, gain);
}
void WebBackend::effectStop(unsigned id) { quillor_audio_effect_stop(id); }
void WebBackend::effectsSetVolume(float volume) { quillor_audio_effects_volume(volume); }
void WebBackend::audioEnd() { quillor_audio_end(); }

bool WebBackend::openURL(const std::string& url) {
    logPrint(LogPriority::Info, "web", "open URL: %s", url.c_str());
    return EM_ASM_INT({
        var url = UTF8ToString($0);
        if (typeof quillorOpenLink === "function") return quillorOpenLink(url);
        try { return window.open(url, "_blank", "noopener") ? 1 : 0; } catch (e) { return 0; }
    }, url.c_str()) != 0;
}

// The canvas is as large as its place on the page, in device pixels, and follows the window
// when it changes; the frame is fitted into it.
void WebBackend::Impl::fitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(options.canvas, &cssW, &cssH);
    ratio = std::max(0.01, emscripten_get_device_pixel_ratio());
    int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size(options.canvas, &cw, &ch);
    if (cw != w || ch != h) emscripten_set_canvas_element_size(options.canvas, w, h);
    width = w;
    height = h;
}

void WebBackend::Impl::touch(TouchPhase phase, double cssX, double cssY) {
    if (!Engine::exists()) return;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(options.canvas, &cssW, &cssH);
    float rx = cssW > 0 ? static_cast<float>(width / cssW) : 1, ry = cssH > 0 ? static_cast<float>(height / cssH) : 1;
    FrameFit fit = fitFrame(options.frame, Size(static_cast<float>(width), static_cast<float>(height)));
    Vec2 point = windowToFrame(fit, Vec2(static_cast<float>(cssX) * rx, static_cast<float>(cssY) * ry));
    input.touch(phase, Engine::current().director().frameToWorld(point));
}

// One event a frame, moves merged, as the desktop hands them: a session replays frame for
// frame in the simulator.
void WebBackend::pollEvents(Engine& engine) {
    Impl& m = *impl_;
    m.input.pollSource(engine);
    m.input.deliver(engine);
}

GLuint WebBackend::Impl::pictureTexture(const std::string& name) {
    auto it = textures.find(name);
    if (it == textures.end()) {
        std::string path = Engine::exists() ? Engine::current().files().fullPathForFilename(name) : name;
        Texture t;
        if (!path.empty() && quillor_browser_picture(path.c_str(), 0)) {
            t.id = newTexture();
            quillor_browser_picture(path.c_str(), 1);
            ++textureChanges;
        } else {
            // Only what the page had the browser decode is drawn (it leaves out a damaged file).
            logPrint(LogPriority::Warn, "web", "%s: picture not drawn: %s", name.c_str(),
                     path.empty() ? "not found" : "not a picture the page decoded");
        }
        it = textures.emplace(name, t).first;  // a failure is remembered too: one log line, not one per frame
    }
    it->second.lastUsed = frame;
    return it->second.id;
}

GLuint WebBackend::Impl::labelTexture(const Label& label, float pixelsPerUnit) {
    LabelEntry& e = labels[&label];
    e.lastUsed = frame;
    TextStyle style = textStyleOf(label, pixelsPerUnit);
    if (e.id && e.style == style) return e.id;
    if (e.id) glDeleteTextures(1, &e.id);
    ++textureChanges;
    e.id = 0;
    e.style = style;
    Picture p = renderText(style);
    if (p.width > 0) e.id = upload(p.rgba.data(), p.width, p.height);
    return e.id;
}

// The quads so far close a segment of the frame.
void WebBackend::Impl::cut() {
    if (indices.empty()) return;
    segments.push_back({std::move(vertices), std::move(indices), std::move(pending)});
    vertices.clear();
    indices.clear();
    pending.clear();
}

// Every WebGL call pays the browser's checks, so the buffers go up once and each batch costs
// only its draw, plus a bind or blend change where it differs from the batch before.
void WebBackend::Impl::submit(const Segment& segment) {
    const std::vector<Vertex>& vertices = segment.vertices;
    const std::vector<uint16_t>& indices = segment.indices;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, unit)));
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(), GL_STREAM_DRAW);
    GLuint bound[kUnits] = {};  // pictures loaded since the last segment may have changed any binding
    int blend = -1;             // 0 normal, 1 additive
    for (const Batch& b : segment.batches) {
        for (int u = 0; u < b.units; ++u) {
            if (b.textures[u] == bound[u]) continue;
            glActiveTexture(GL_TEXTURE0 + u);
            glBindTexture(GL_TEXTURE_2D, bound[u] = b.textures[u]);
        }
        if (static_cast<int>(b.additive) != blend) {
            blend = b.additive;
            if (b.additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(b.first * sizeof(uint16_t)));
    }
    glActiveTexture(GL_TEXTURE0);  // where picture uploads bind
}

// Quads wholly outside the canvas (parked sprites) are skipped.
void WebBackend::Impl::quad(GLuint texture, bool additive, const DrawQuad& q) {
    const Rect& l = q.local;
    Vec2 p[4] = {q.toPixels.apply({l.minX(), l.maxY()}), q.toPixels.apply({l.maxX(), l.maxY()}),
                 q.toPixels.apply({l.maxX(), l.minY()}), q.toPixels.apply({l.minX(), l.minY()})};
    float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    if (x1 < 0 || y1 < 0 || x0 > static_cast<float>(width) || y0 > static_cast<float>(height)) return;
    if (vertices.size() + 4 > 65535) cut();  // 16-bit indices
    if (!texture) texture = white;
    int unit = -1;
    if (!pending.empty() && pending.back().additive == additive) {
        Batch& b = pending.back();
        for (int u = 0; u < b.units && unit < 0; ++u)
            if (b.textures[u] == texture) unit = u;
        if (unit < 0 && b.units < kUnits) b.textures[unit = b.units++] = texture;
    }
    if (unit < 0) {
        pending.push_back({{texture}, 1, additive, indices.size(), 0});
        unit = 0;
    }
    pending.back().count += 6;
    auto base = static_cast<uint16_t>(vertices.size());
    const float uv[4][2] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
    for (int i = 0; i < 4; ++i)
        vertices.push_back({p[i].x, p[i].y, uv[i][0], uv[i][1], q.color.r, q.color.g, q.color.b, q.color.a,
                            static_cast<uint8_t>(unit), {}});
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(base + k));
    ++quads;
}

// Whether the drawing program compiled and linked, asked at the first frame rather than as it
// was made: asking waits for the GPU's compiler (tens of milliseconds on a phone), which has
// worked meanwhile beside the program's start.
bool WebBackend::Impl::checkProgram() {
    programChecked = true;
    std::string why = compileProblem(vertexShader);
    if (why.empty()) why = compileProblem(fragmentShader);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (why.empty() && !linked) why = "the drawing program does not link";
    if (!why.empty()) {
        error = why;
        ok = false;
        logPrint(LogPriority::Error, "web", "%s", why.c_str());
        pageNotice("the game cannot draw in this browser: " + why);
        return false;
    }
    glUseProgram(program);
    viewUniform = glGetUniformLocation(program, "uView");
    for (int u = 0; u < kUnits; ++u) glUniform1i(glGetUniformLocation(program, ("uT" + std::to_string(u)).c_str()), u);
    return true;
}

void WebBackend::present(Engine& engine) {
    Impl& m = *impl_;
    if (!m.ok || m.drawSkipped) return;
    if (!m.programChecked && !m.checkProgram()) return;
    ++m.frame;
    m.batches = m.quads = 0;
    m.fitCanvas();

    Director& director = engine.director();
    Size frameSize = m.options.frame;
    FrameFit fit = fitFrame(frameSize, Size(static_cast<float>(m.width), static_cast<float>(m.height)));
    int clipW = static_cast<int>(std::lround(frameSize.width * fit.scale));
    int clipH = static_cast<int>(std::lround(frameSize.height * fit.scale));
    int clipX = static_cast<int>(std::lround(fit.offset.x)), clipY = static_cast<int>(std::lround(fit.offset.y));

    // The frame's quads first (pictures and labels load on the way), drawn once it is known
    // whether they differ from what the canvas shows.
    Affine toPixels = worldToPixels(director, frameSize, fit);
    float pixelsPerUnit = fit.scale * director.getFrameScale().x;
    auto draw = [&](const DrawQuad& q) {
        GLuint t = 0;
        if (q.kind == DrawQuad::Kind::Picture) t = q.picture->empty() ? 0 : m.pictureTexture(*q.picture);
        else if (q.kind == DrawQuad::Kind::Label) t = m.labelTexture(*q.label, pixelsPerUnit);
        if (q.kind != DrawQuad::Kind::Solid && !t) return;
        m.quad(t, q.additive, q);
    };
    walkQuads(director.getDrawnScene(), toPixels, m.order, draw);
    walkFade(director, toPixels, draw);
    if (m.overlay) walkQuads(m.overlay, toPixels, m.order, draw);
    m.cut();
    for (const Impl::Segment& s : m.segments) m.batches += s.batches.size();
    m.lastBatches = m.batches;
    m.lastQuads = m.quads;

    Impl::Shown state{m.width, m.height, {clipX, clipY, clipW, clipH}, m.textureChanges};
    if (m.drawEvery || !m.drawn || !(state == m.shownState) || m.segments != m.shown) {
        glViewport(0, 0, m.width, m.height);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(clipX, m.height - clipY - clipH, clipW, clipH);  // GL counts rows from the bottom
        glUseProgram(m.program);
        glUniform2f(m.viewUniform, static_cast<float>(m.width), static_cast<float>(m.height));
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, m.buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
        for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
        for (const Impl::Segment& s : m.segments) m.submit(s);
        m.drawn = true;
        m.shownState = state;
        std::swap(m.segments, m.shown);
        ++m.drawnFrames;
    }
    m.segments.clear();
    if (m.frame % 60 == 0) m.releaseUnused();
}

void WebBackend::Impl::releaseUnused() {
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.id && frame - it->second.lastUsed > options.keepFrames) {
            glDeleteTextures(1, &it->second.id);
            ++textureChanges;
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = labels.begin(); it != labels.end();) {
        if (frame - it->second.lastUsed > options.keepFrames) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            ++textureChanges;
            it = labels.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng

// The texture of a picture by name, loaded if it is not yet (the page's tests read its pixels
// back); 0 when the picture cannot be drawn.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned quillor_web_picture_texture(const char* name) {
    return eng::g_impl ? eng::g_impl->pictureTexture(name) : 0;
}

// Called by the page when the browser's back gesture (or button) goes back in its history.
extern "C" EMSCRIPTEN_KEEPALIVE void quillor_web_back() {
    if (eng::g_impl) eng::g_impl->input.key(eng::KeyCode::Back);
}
