// Drawing the director's scene with the SDL renderer: nodes in drawing order, each as textured
// quads batched per texture (one geometry submission per run), then the fade and the overlay.
// Textures are cached per picture, label texts per label until their text or style changes;
// either gives its texture back when it has not been drawn for a while.
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/sdl/sdl_impl.h"

namespace eng {
namespace {

// Turns the node trees of a frame into batches of coloured, textured triangles for SDL. drawFrame
// sets up the world-to-pixel transform, walks the nodes in order and passes their rectangles to
// quad, which gathers vertices until the texture or blend mode changes; flush then submits them.
// Pictures and labels come from caches stamped with the frame counter, and every 60 frames, after
// the last flush, releaseUnused drops entries whose stamp is too old. Opacity and tint travel in
// the vertices, so nodes of different colours can share a texture and a batch.
SDL_Color vertexColor(Color3B c, float alpha) {
    float a = std::clamp(alpha, 0.0f, 1.0f);
    return {c.r, c.g, c.b, static_cast<Uint8>(std::lround(a * 255))};
}

// Float colours may leave the 0 to 1 range, so each channel is clamped before rounding to a byte.
// The opacity is multiplied in first: 0.5 * 0.5 = 0.25 gives 64.
SDL_Color vertexColor(Color4F c, float alpha) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

}  // namespace

// The cache is keyed by the name as given, so the search paths are consulted only on the first
// request. Without an engine the name itself serves as the path.
SDL_Texture* SdlBackend::Impl::textureFor(const std::string& name, bool pin) {
    auto it = textures.find(name);
    if (it == textures.end()) {
        std::string path = Engine::exists() ? Engine::current().files().fullPathForFilename(name) : name;
        PictureTexture p;
        p.texture = path.empty() ? nullptr : loadPicture(path);
        if (!p.texture)
            logPrint(LogPriority::Warn, "sdl", "%s: picture not drawn: %s", name.c_str(), path.empty() ? "not found" : IMG_GetError());
        it = textures.emplace(name, p).first;  // a failure is remembered too: one log line, not one per frame
    }
    it->second.lastUsed = frame;
    // Once pinned, a picture stays pinned: an ordinary draw passing false does not undo it.
    it->second.pinned = it->second.pinned || pin;
    return it->second.texture;
}

TTF_Font* SdlBackend::Impl::fontFor(const std::string& path, int pointSize, int outline) {
    // Size and outline belong to the key because TTF_SetFontOutline changes the font object
    // itself; sharing one between fill and outline would spoil the fill.
    std::string key = path + '\n' + std::to_string(pointSize) + '\n' + std::to_string(outline);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pointSize);
    if (!f) logPrint(LogPriority::Warn, "sdl", "%s: font not usable: %s", path.c_str(), TTF_GetError());
    else if (outline > 0) TTF_SetFontOutline(f, outline);
    // A null is stored as well, so an unusable font is tried and logged once per size and outline.
    fonts[key] = f;
    return f;
}

// Renders a label's text once at the window's scale: each line's outline, then its fill over
// it, lines placed by the label's alignment. Drawn stretched onto the label's content size.
SDL_Texture* SdlBackend::Impl::labelTexture(const Label& label, float pixelsPerUnit) {
    LabelTexture& e = labels[&label];
    Color3B c = label.getColor();
    Color4B fill{c.r, c.g, c.b, label.getTextColor().a};
    // Text is rendered at the size it will have on screen, so it stays sharp: font size 24 at 2
    // pixels per unit gives 48. An outline that rounds to nothing is kept at one pixel.
    int pointSize = std::clamp(static_cast<int>(std::lround(label.getFontSize() * pixelsPerUnit)), 1, 512);
    int outline = label.getOutlineWidth() > 0
                      ? std::max(1, static_cast<int>(std::lround(label.getOutlineWidth() * pixelsPerUnit)))
                      : 0;
    e.lastUsed = frame;
    // Everything that shapes the pixels is compared, including the rounded sizes, so a window
    // resize renders the text again only when a rounded size changes. Opacity is left out, since
    // it is applied at drawing time.
    if (e.texture && e.text == label.getString() && e.font == label.getFontFile() && e.fontSize == label.getFontSize() &&
        e.outline == outline && e.pointSize == pointSize && e.fill == fill && e.outlineColor == label.getOutlineColor() &&
        e.align == label.getAlignment())
        return e.texture;
    if (e.texture) SDL_DestroyTexture(e.texture);
    // Must be cleared before the early return below, or the entry would keep a pointer to a
    // destroyed texture.
    e.texture = nullptr;
    e.text = label.getString();
    e.font = label.getFontFile();
    e.fontSize = label.getFontSize();
    e.outline = outline;
    e.pointSize = pointSize;
    e.fill = fill;
    e.outlineColor = label.getOutlineColor();
    e.align = label.getAlignment();

    std::string path = Engine::exists() ? Engine::current().files().fullPathForFilename(e.font) : e.font;
    TTF_Font* font = path.empty() ? nullptr : fontFor(path, pointSize, 0);
    TTF_Font* outlined = outline > 0 && !path.empty() ? fontFor(path, pointSize, outline) : nullptr;
    if (!font) return nullptr;

    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        size_t end = e.text.find('\n', start);
        // Empty lines are kept, so "a\n\nb" gives three entries and the blank one still takes up a
        // line's height.
        lines.push_back(e.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    int skip = TTF_FontLineSkip(font);
    std::vector<SDL_Surface*> fills(lines.size(), nullptr), outlines(lines.size(), nullptr);
    int widest = 0;
    SDL_Color fillColor{fill.r, fill.g, fill.b, fill.a};
    SDL_Color lineColor{e.outlineColor.r, e.outlineColor.g, e.outlineColor.b, e.outlineColor.a};
    for (size_t i = 0; i < lines.size(); ++i) {
        // SDL_ttf refuses to render empty text; the null left in fills marks the line as having
        // nothing to draw.
        if (lines[i].empty()) continue;
        fills[i] = TTF_RenderUTF8_Blended(font, lines[i].c_str(), fillColor);
        if (outlined) outlines[i] = TTF_RenderUTF8_Blended(outlined, lines[i].c_str(), lineColor);
        if (fills[i]) widest = std::max(widest, fills[i]->w);
    }
    // The outline adds its width on both sides. Two lines with a widest of 100, a skip of 30 and
    // an outline of 2 need 104x64.
    int width = widest + 2 * outline, height = static_cast<int>(lines.size()) * skip + 2 * outline;
    SDL_Surface* canvas =
        width > 0 && height > 0 ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (canvas) {
        // Transparent, but in the fill colour: smoothed glyph edges blend with what lies beneath
        // them, and black there would leave a dark rim.
        SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, fill.r, fill.g, fill.b, 0));
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!fills[i]) continue;
            int lineWidth = fills[i]->w;
            // With a widest line of 100, a line of 60 starts at 0 for left, 40 for right and 20
            // for centred.
            int x = label.getAlignment() == TextAlign::Left ? 0
                    : label.getAlignment() == TextAlign::Right ? widest - lineWidth
                                                               : (widest - lineWidth) / 2;
            int y = static_cast<int>(i) * skip;
            if (outlines[i]) {
                SDL_Rect at{x, y, outlines[i]->w, outlines[i]->h};
                SDL_SetSurfaceBlendMode(outlines[i], SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(outlines[i], nullptr, canvas, &at);
            }
            // The outlined glyphs are larger by the outline on each side, so moving the fill by
            // that much centres it on them.
            SDL_Rect at{x + outline, y + outline, fills[i]->w, fills[i]->h};
            SDL_SetSurfaceBlendMode(fills[i], SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(fills[i], nullptr, canvas, &at);
        }
        e.texture = SDL_CreateTextureFromSurface(renderer, canvas);
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(canvas);
    }
    for (SDL_Surface* s : fills) if (s) SDL_FreeSurface(s);
    for (SDL_Surface* s : outlines) if (s) SDL_FreeSurface(s);
    return e.texture;
}

void SdlBackend::Impl::flush() {
    // Also keeps batchTexture from being touched when nothing is queued: it may have been
    // destroyed since the last submission.
    if (indices.empty()) return;
    // SDL takes the blend mode from the texture, or from the renderer when there is none, so the
    // mode must be set in the matching place.
    if (batchTexture) SDL_SetTextureBlendMode(batchTexture, batchBlend);
    else SDL_SetRenderDrawBlendMode(renderer, batchBlend);
    SDL_RenderGeometry(renderer, batchTexture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    ++batches;
    vertices.clear();
    indices.clear();
}

// One quad of the rectangle `local` (node space, y up) with texture coordinates u0..u1 left to
// right and v0..v1 top to bottom. Quads wholly outside the window (parked sprites) are skipped.
void SdlBackend::Impl::quad(SDL_Texture* texture, SDL_BlendMode blend, const Affine& toPixels, const Rect& local,
                            float u0, float v0, float u1, float v1, SDL_Color color) {
    if (color.a == 0) return;
    Vec2 p[4] = {toPixels.apply({local.minX(), local.maxY()}), toPixels.apply({local.maxX(), local.maxY()}),
                 toPixels.apply({local.maxX(), local.minY()}), toPixels.apply({local.minX(), local.minY()})};
    const int w = outW, h = outH;
    // The box around the four transformed corners also holds for rotated quads. It may keep one
    // that just misses the window, but does not drop a visible one.
    float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    if (x1 < 0 || y1 < 0 || x0 > static_cast<float>(w) || y0 > static_cast<float>(h)) return;
    if (texture != batchTexture || blend != batchBlend) {
        flush();
        batchTexture = texture;
        batchBlend = blend;
    }
    // Taken after the possible flush, which empties the vertices. The second quad of a batch has
    // base 4 and indices 4, 5, 6, 4, 6, 7.
    int base = static_cast<int>(vertices.size());
    SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) vertices.push_back({{p[i].x, p[i].y}, color, uv[i]});
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    ++quads;
}

void SdlBackend::Impl::drawFrame(Engine& engine) {
    // This counter is the clock for both caches, so it advances before anything is looked up.
    ++frame;
    batches = quads = 0;
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    outW = pw;
    outH = ph;
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);

    Director& director = engine.director();
    Size frameSize = options.frame;
    FrameFit fit = fitFrame(frameSize, Size(static_cast<float>(pw), static_cast<float>(ph)));
    SDL_Rect clip{static_cast<int>(std::lround(fit.offset.x)), static_cast<int>(std::lround(fit.offset.y)),
                  static_cast<int>(std::lround(frameSize.width * fit.scale)),
                  static_cast<int>(std::lround(frameSize.height * fit.scale))};
    // Set after the clear, so the bars stay black and nodes reaching past the frame are cut at its
    // edge.
    SDL_RenderSetClipRect(renderer, &clip);
    // World (design units, y up) to window pixels (y down).
    Vec2 s = director.getFrameScale();
    // The negative y scale turns the picture over, and the last term puts world y 0 at the frame's
    // bottom. With both scales 1 and 2, no offset and a frame height of 800, y 0 lands on pixel
    // 1600 and y 800 on pixel 0.
    Affine worldToPixels{fit.scale * s.x, 0, 0, -fit.scale * s.y, fit.offset.x, fit.offset.y + fit.scale * frameSize.height};
    float pixelsPerUnit = fit.scale * s.x;

    auto drawTree = [&](Node* root) {
        collectDrawOrder(root, order, false);
        for (Node* node : order) {
            float alpha = node->displayedOpacity();
            // Skipped before any texture lookup, so pictures of invisible nodes age and can be
            // released. Nodes outside the window are dropped only later, in quad, and keep theirs.
            if (alpha <= 0) continue;
            Affine toPixels = node->nodeToWorldTransform().then(worldToPixels);
            Size cs = node->getContentSize();
            Rect box(0, 0, cs.width, cs.height);
            float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
            // Flipping swaps the texture coordinates and leaves the rectangle where it is.
            if (node->isFlippedX()) std::swap(u0, u1);
            if (node->isFlippedY()) std::swap(v0, v1);
            if (auto* sprite = dynamic_cast<Sprite*>(node)) {
                if (!sprite->hasTexture() || cs.width <= 0 || cs.height <= 0) continue;
                SDL_Texture* t = textureFor(sprite->getTextureFile(), false);
                if (t) quad(t, SDL_BLENDMODE_BLEND, toPixels, box, u0, v0, u1, v1, vertexColor(node->getColor(), alpha));
            } else if (auto* bar = dynamic_cast<ProgressBar*>(node)) {
                Sprite* sp = bar->getSprite();
                if (!sp || !sp->hasTexture() || cs.width <= 0 || cs.height <= 0) continue;
                SDL_Texture* t = textureFor(sp->getTextureFile(), false);
                Rect r = bar->visibleRect();
                if (!t || r.size.width <= 0 || r.size.height <= 0) continue;
                // Only the visible part of the picture is sampled, not the whole squeezed into it:
                // 50 of 200 units wide gives u from 0 to 0.25. The vertical values are turned over
                // because v runs down while node y runs up.
                float a0 = r.minX() / cs.width, a1 = r.maxX() / cs.width;
                float b0 = 1 - r.maxY() / cs.height, b1 = 1 - r.minY() / cs.height;
                if (sp->isFlippedX()) { a0 = 1 - a0; a1 = 1 - a1; }
                if (sp->isFlippedY()) { b0 = 1 - b0; b1 = 1 - b1; }
                quad(t, SDL_BLENDMODE_BLEND, toPixels, r, a0, b0, a1, b1, vertexColor(node->getColor(), alpha));
            } else if (auto* label = dynamic_cast<Label*>(node)) {
                if (label->getString().empty() || cs.width <= 0) continue;
                SDL_Texture* t = labelTexture(*label, pixelsPerUnit);
                // The text colour is already in the texture's pixels, so the node's colour is not
                // passed again.
                if (t) quad(t, SDL_BLENDMODE_BLEND, toPixels, box, u0, v0, u1, v1, vertexColor(Color3B{}, alpha));
            } else if (auto* layer = dynamic_cast<ColorLayer*>(node)) {
                quad(nullptr, SDL_BLENDMODE_BLEND, toPixels, box, 0, 0, 1, 1, vertexColor(layer->getColor(), alpha));
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(node)) {
                const EmitterDef& d = ps->def();
                SDL_Texture* t = d.textureFileName.empty() ? nullptr : textureFor(d.textureFileName, false);
                SDL_BlendMode blend = d.blendFuncDestination == 1 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
                for (const Particle& p : ps->particles()) {
                    float half = p.size * 0.5f;
                    if (half <= 0) continue;
                    Affine at{1, 0, 0, 1, p.pos.x, p.pos.y};
                    if (p.rotation != 0) {
                        // Degrees become a negative angle because y points up here: a rotation of
                        // 90 sends the particle's right side downwards.
                        float r = -p.rotation * 3.14159265f / 180;  // clockwise on screen
                        at.a = std::cos(r); at.b = std::sin(r); at.c = -std::sin(r); at.d = std::cos(r);
                    }
                    quad(t, blend, at.then(toPixels), Rect(-half, -half, p.size, p.size), 0, 0, 1, 1,
                         vertexColor(p.color, alpha));
                }
            }
        }
    };

    drawTree(director.getDrawnScene());
    // Comes after the scene and before the overlay, so the overlay is not dimmed. Zero means no
    // fade and costs no quad.
    if (uint8_t fade = director.getFadeOverlay()) {
        Size v = director.getVisibleSize();
        Affine id{};
        quad(nullptr, SDL_BLENDMODE_BLEND, id.then(worldToPixels), Rect(0, 0, v.width, v.height), 0, 0, 1, 1,
             vertexColor(director.getFadeColor(), fade / 255.0f));
    }
    if (overlay) drawTree(overlay);
    // Submits the last run, which no texture change has pushed out. It must precede the copy of
    // the counters, since flush raises batches.
    flush();
    lastBatches = batches;
    lastQuads = quads;

    if (frame % 60 == 0) releaseUnused();
}

// Pictures and labels no longer drawn give their textures back; the memory they held goes
// back to the system at once (freed blocks would otherwise stay with the process).
void SdlBackend::Impl::releaseUnused() {
    bool released = false;
    for (auto it = textures.begin(); it != textures.end();) {
        PictureTexture& p = it->second;
        // Failed pictures have no texture and are kept, so they are not loaded and logged again.
        // With keepFrames 600, a picture last drawn in frame 100 goes at the check in frame 720.
        if (p.texture && !p.pinned && frame - p.lastUsed > options.keepFrames) {
            SDL_DestroyTexture(p.texture);
            it = textures.erase(it);
            released = true;
        } else {
            ++it;
        }
    }
    for (auto it = labels.begin(); it != labels.end();) {
        // The label pointer in the key is not followed here, so an entry can be dropped even if
        // its label no longer exists.
        if (frame - it->second.lastUsed > options.keepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = labels.erase(it);
            released = true;
        } else {
            ++it;
        }
    }
#ifdef __GLIBC__
    if (released) malloc_trim(0);
#endif
}

// Frees pinned pictures too, so pointers handed out by texture() end here. Needs the renderer and
// the font library still running.
void SdlBackend::Impl::releaseDrawing() {
    for (auto& [name, p] : textures) if (p.texture) SDL_DestroyTexture(p.texture);
    textures.clear();
    for (auto& [key, e] : labels) if (e.texture) SDL_DestroyTexture(e.texture);
    labels.clear();
    for (auto& [key, f] : fonts) if (f) TTF_CloseFont(f);
    fonts.clear();
}

}  // namespace eng
