// What every screen layer does the same way: create-and-init under the engine's reference
// counting, a scene holding the screen's main layer, and its touch and key listeners wired to
// the layer's own handlers (the key listener starts disabled; enableKeypad turns it on).
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/engine.h"

// Full-screen backgrounds are drawn to cover the longest phones and the tablets; a landscape
// window is wider still. Grows the centred picture (never shrinks it) until it covers the
// visible area, so no bare black bands show at its sides.
inline void Cover_Visible_Area(eng::Sprite* background) {
    const eng::Size visible = eng::director().getVisibleSize(), size = background->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    const float needed = std::max(visible.width / size.width, visible.height / size.height);
    if (needed > background->getScale()) background->setScale(needed);
}

// Allocates a T, runs its init and hands it to the autorelease pool; null when init fails.
template <class T>
T* Create_Layer() {
    auto* layer = new T();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return eng::autoreleased(layer);
}

// A new scene with a fresh T as its main layer, tagged kScreenLayerTag.
template <class T>
eng::Scene* Create_Screen_Scene() {
    eng::Scene* scene = eng::Scene::create();
    if (T* layer = T::create()) scene->addChild(layer, 0, kScreenLayerTag);
    return scene;
}

// Registers the layer's onKeyReleased (disabled) and onTouchesBegan/Moved/Ended (enabled).
template <class T>
void Listen_To_Input(T* layer, eng::TouchListener*& touch, eng::KeyListener*& keys) {
    keys = eng::KeyListener::create();
    keys->onKeyReleased = [layer](eng::KeyCode key) { layer->onKeyReleased(key); };
    keys->setEnabled(false);
    eng::input().addKeyListener(keys, layer);
    touch = eng::TouchListener::create();
    touch->onTouchesBegan = [layer](const std::vector<eng::Touch>& t) { layer->onTouchesBegan(t); };
    touch->onTouchesMoved = [layer](const std::vector<eng::Touch>& t) { layer->onTouchesMoved(t); };
    touch->onTouchesEnded = [layer](const std::vector<eng::Touch>& t) { layer->onTouchesEnded(t); };
    eng::input().addTouchListener(touch, layer);
}

// A short notice over whatever screen runs (the store cannot be written): a line in the game's
// label style on a dark band across the upper third, faded in, held `seconds`, then faded out
// and removed. Tagged kTagNotice on the scene; a newer notice replaces an older one still
// showing. Null when no scene is running.
eng::Node* Show_Notice(const std::string& text, float seconds = 3.0f);
// The same band, kept until the screen closes it, on `parent`, with a button under the text
// (tagged kTagNoticeButton) when `button` is not empty.
eng::Node* Show_Offer(eng::Node* parent, const std::string& text, const std::string& button);
