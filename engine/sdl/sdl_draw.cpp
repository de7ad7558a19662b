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
#include "engine/sdl/sdl_impl.h"

namespace eng {

// Finds a picture's texture by the name the node uses, so the path lookup and the load run only on
// the first request for a name. The entry may hold null, so callers must cope with a null result.
// Each call stamps the entry with the current frame, which is what releaseUnused measures age
// from.
SDL_Texture* SdlBackend::Impl::textureFor(const std::string& name, bool pin) {
    auto it = textures.find(name);
    if (it == textures.end()) {
        // With no engine running, the name itself serves as the path.
        std::string path = Engine::exists() ? Engine::current().files().fullPathForFilename(name) : name;
        PictureTexture p;
        p.texture = path.empty() ? nullptr : loadPicture(path);
        if (!p.texture)
            logPrint(LogPriority::Warn, "sdl", "%s: picture not drawn: %s", name.c_str(), path.empty() ? "not found" : IMG_GetError());
        it = textures.emplace(name, p).first;  // a failure is remembered too: one log line, not one per frame
    }
    it->second.lastUsed = frame;
    // Pinning is sticky: a later draw passes false but cannot undo an earlier pin.
    it->second.pinned = it->second.pinned || pin;
    return it->second.texture;
}

// The outline is a setting on the font object itself, so each path, size and outline needs its own
// TTF_Font. The line breaks in the key keep size 1 with outline 12 apart from size 11 with outline
// 2. A failed open is stored as null, so it is neither retried nor logged again.
TTF_Font* SdlBackend::Impl::fontFor(const std::string& path, int pointSize, int outline) {
    std::string key = path + '\n' + std::to_string(pointSize) + '\n' + std::to_string(outline);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pointSize);
    if (!f) logPrint(LogPriority::Warn, "sdl", "%s: font not usable: %s", path.c_str(), TTF_GetError());
    else if (outline > 0) TTF_SetFontOutline(f, outline);
    fonts[key] = f;
    return f;
}

// Renders a label's text once at the window's scale: each line's outline, then its fill over
// it, lines placed by the label's alignment. Drawn stretched onto the label's content size.
SDL_Texture* SdlBackend::Impl::labelTexture(const Label& label, float pixelsPerUnit) {
    // Entries are keyed by the label's address, and the comparison below decides whether the
    // texture still matches what the label shows.
    LabelTexture& e = labels[&label];
    Color3B c = label.getColor();
    Color4B fill{c.r, c.g, c.b, label.getTextColor().a};
    // Size 24 at 1.5 pixels per unit is rendered at 36 points. At the limits of 1 and 512 the
    // drawn quad makes up the difference by stretching.
    int pointSize = std::clamp(static_cast<int>(std::lround(label.getFontSize() * pixelsPerUnit)), 1, 512);
    // A thin outline never rounds away: width 1 at 0.3 pixels per unit rounds to 0 and is raised
    // to 1.
    int outline = label.getOutlineWidth() > 0
                      ? std::max(1, static_cast<int>(std::lround(label.getOutlineWidth() * pixelsPerUnit)))
                      : 0;
    e.lastUsed = frame;
    // A null texture is never a hit, so a label whose font failed comes through here again on its
    // next draw; fontFor's remembered failure keeps that from reopening the file.
    if (e.texture && e.text == label.getString() && e.font == label.getFontFile() && e.fontSize == label.getFontSize() &&
        e.outline == outline && e.pointSize == pointSize && e.fill == fill && e.outlineColor == label.getOutlineColor() &&
        e.align == label.getAlignment())
        return e.texture;
    if (e.texture) SDL_DestroyTexture(e.texture);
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
    // Only the fill font is essential. If just the outlined one failed, the text is drawn without
    // its outline.
    if (!font) return nullptr;

    std::vector<std::string> lines;
    // Empty lines are kept, so "a\n\nb" gives three entries and even an empty text gives one.
    for (size_t start = 0;;) {
        size_t end = e.text.find('\n', start);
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
        // SDL_ttf renders no surface for empty text. The line still takes up its height, because y
        // below is computed from the line's index.
        if (lines[i].empty()) continue;
        fills[i] = TTF_RenderUTF8_Blended(font, lines[i].c_str(), fillColor);
        if (outlined) outlines[i] = TTF_RenderUTF8_Blended(outlined, lines[i].c_str(), lineColor);
        if (fills[i]) widest = std::max(widest, fills[i]->w);
    }
    // The outline needs room on both sides: a widest line of 100, two lines with a skip of 30 and
    // an outline of 2 make a canvas of 104 by 64.
    int width = widest + 2 * outline, height = static_cast<int>(lines.size()) * skip + 2 * outline;
    SDL_Surface* canvas =
        width > 0 && height > 0 ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (canvas) {
        // Transparent, but in the fill's colour: blending mixes the canvas colour into
        // half-covered edge pixels, so a black canvas would give text without an outline dark
        // fringes.
        SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, fill.r, fill.g, fill.b, 0));
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!fills[i]) continue;
            int lineWidth = fills[i]->w;
            // With a widest line of 100, a line of 60 starts at 0, 40 or 20 for left, right or
            // centred text.
            int x = label.getAlignment() == TextAlign::Left ? 0
                    : label.getAlignment() == TextAlign::Right ? widest - lineWidth
                                                               : (widest - lineWidth) / 2;
            int y = static_cast<int>(i) * skip;
            // The outline goes down first so that the fill covers its middle. Its surface extends
            // past the fill by the outline width on each side, hence the fill's shift by that
            // amount.
            if (outlines[i]) {
                SDL_Rect at{x, y, outlines[i]->w, outlines[i]->h};
                SDL_SetSurfaceBlendMode(outlines[i], SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(outlines[i], nullptr, canvas, &at);
            }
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
    // Also matters between frames: batchTexture may still point to a texture releaseUnused has
    // destroyed, and an empty batch never hands it to SDL.
    if (indices.empty()) return;
    // The blend mode is set per batch because one texture can be drawn both normally and
    // additively. Geometry without a texture takes the renderer's draw blend mode instead.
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
    // Corners run top left, top right, bottom right, bottom left, the same order as uv below; y
    // points up here, so maxY pairs with v0.
    Vec2 p[4] = {toPixels.apply({local.minX(), local.maxY()}), toPixels.apply({local.maxX(), local.maxY()}),
                 toPixels.apply({local.maxX(), local.minY()}), toPixels.apply({local.minX(), local.minY()})};
    const int w = outW, h = outH;
    // The bounding box of the four corners also covers rotated quads. It may keep one that just
    // misses the window, but drops none that shows.
    float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    if (x1 < 0 || y1 < 0 || x0 > static_cast<float>(w) || y0 > static_cast<float>(h)) return;
    // The old batch must go out before these fields change, since flush reads them. Quads are
    // never reordered: textures A, A, B, A make three submissions.
    if (texture != batchTexture || blend != batchBlend) {
        flush();
        batchTexture = texture;
        batchBlend = blend;
    }
    int base = static_cast<int>(vertices.size());
    SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) vertices.push_back({{p[i].x, p[i].y}, color, uv[i]});
    // Two triangles sharing the diagonal from corner 0 to corner 2. The second quad of a batch has
    // base 4 and adds 4, 5, 6, 4, 6, 7.
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    ++quads;
}

void SdlBackend::Impl::drawFrame(Engine& engine) {
    // Advanced before any drawing, so that every lastUsed stamp of this frame carries the same
    // number.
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
    // Whatever lies outside the fitted frame keeps the black of the clear.
    SDL_RenderSetClipRect(renderer, &clip);
    Affine toPixels = worldToPixels(director, frameSize, fit);
    float pixelsPerUnit = fit.scale * director.getFrameScale().x;

    auto draw = [&](const DrawQuad& q) {
        SDL_Texture* t = nullptr;
        if (q.kind == DrawQuad::Kind::Picture) t = q.picture->empty() ? nullptr : textureFor(*q.picture, false);
        else if (q.kind == DrawQuad::Kind::Label) t = labelTexture(*q.label, pixelsPerUnit);
        // A null texture means a plain coloured rectangle to quad, so a picture or label that has
        // none must stop here.
        if (q.kind != DrawQuad::Kind::Solid && !t) return;
        SDL_Color c{q.color.r, q.color.g, q.color.b, q.color.a};
        quad(t, q.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, q.toPixels, q.local, q.u0, q.v0, q.u1, q.v1, c);
    };
    // The fade covers the scene, while the overlay comes after it and stays unfaded. The closing
    // flush sends the last run, which no texture change would push out, and must precede the
    // copying of the counters.
    walkQuads(director.getDrawnScene(), toPixels, order, draw);
    walkFade(director, toPixels, draw);
    if (overlay) walkQuads(overlay, toPixels, order, draw);
    flush();
    lastBatches = batches;
    lastQuads = quads;

    // Runs after the flush, when no waiting quad refers to a texture that may be destroyed. With
    // keepFrames at 300, a picture last drawn in frame 10 goes at frame 360, the first check where
    // its age exceeds 300.
    if (frame % 60 == 0) releaseUnused();
}

// Pictures and labels no longer drawn give their textures back; the memory they held goes
// back to the system at once (freed blocks would otherwise stay with the process).
void SdlBackend::Impl::releaseUnused() {
    bool released = false;
    for (auto it = textures.begin(); it != textures.end();) {
        PictureTexture& p = it->second;
        // Entries with a null texture stay, since dropping them would bring back the load attempt
        // and its warning.
        if (p.texture && !p.pinned && frame - p.lastUsed > options.keepFrames) {
            SDL_DestroyTexture(p.texture);
            it = textures.erase(it);
            released = true;
        } else {
            ++it;
        }
    }
    for (auto it = labels.begin(); it != labels.end();) {
        // Label entries go with or without a texture. The key is never dereferenced, so the label
        // itself may be gone by now.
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

// Drops everything, pinned textures included, so pointers handed out earlier end here. It has to
// run while the renderer and SDL_ttf are still up. The emptied maps make a second call harmless.
void SdlBackend::Impl::releaseDrawing() {
    for (auto& [name, p] : textures) if (p.texture) SDL_DestroyTexture(p.texture);
    textures.clear();
    for (auto& [key, e] : labels) if (e.texture) SDL_DestroyTexture(e.texture);
    labels.clear();
    for (auto& [key, f] : fonts) if (f) TTF_CloseFont(f);
    fonts.clear();
}

}  // namespace eng
