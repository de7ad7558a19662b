// The effects helper: button sound, press and pulse animations, the tutorial hand, and the
// colour and chain particle bursts. Positions are in the space of the layer it is added to.
#include "effects/GameHelper.h"

#include "app/globals.h"

namespace {

// Block colours 1..6 as the bursts show them.
constexpr eng::Color4B kBlockColours[6] = {
    {255, 0, 0, 255}, {9, 213, 252, 255}, {177, 47, 255, 255},
    {127, 221, 0, 255}, {255, 26, 153, 255}, {255, 213, 19, 255},
};

// Repeat counts of the hand's two action lists: long enough to outlive any tutorial.
constexpr unsigned kHandRepeats = 99999;

}  // namespace

// The new object's own reference is either released on failure or handed to the autorelease pool.
// A caller that wants to keep the helper must add it to a parent or retain it, and must expect
// null when init fails.
GameHelper* GameHelper::create() {
    auto* helper = new GameHelper();
    if (!helper->init()) {
        helper->release();
        return nullptr;
    }
    return eng::autoreleased(helper);
}

bool GameHelper::init() { return eng::Layer::init(); }

void GameHelper::Tap_sound() { eng::audio().playEffect("button_common.mp3"); }

void GameHelper::Scale_in_out_once(eng::Node* node) {
    if (!node) return;
    // Two scale actions running together would both write the node's scale. Stopping them first
    // avoids that, but it also ends unrelated actions such as a move. The last target is the
    // absolute scale 1, so a press that interrupts another still ends at 1.
    node->stopAllActions();
    node->runAction(eng::sequence({eng::scaleTo(0.1f, 0.9f), eng::scaleTo(0.1f, 1.0f)}));
}

void GameHelper::Scale_in_out_Speed_Scale(eng::Node* node, float s, float t) {
    if (!node) return;
    node->stopAllActions();
    // One pulse lasts 2t seconds. It has no end of its own, so it runs until the node's actions
    // are stopped.
    node->runAction(eng::repeatForever(eng::sequence({eng::scaleTo(t, s), eng::scaleTo(t, 1.0f)})));
}

void GameHelper::Hint_main() {
    Hint_Hand_Sprite = eng::Sprite::create("hand_indication_2.png");
    Hint_Hand_Sprite->setAnchorPoint({0, 1});
    Hint_Hand_Sprite->setOpacity(0);
    Hint_Hand_Sprite->setVisible(false);
    addChild(Hint_Hand_Sprite, 1000000);

    // Emptying the list first keeps the index equal to colour − 1 even if this runs again. Colour
    // 2, for example, becomes roughly (0.035, 0.835, 0.988, 1).
    Particle_Colors.clear();
    for (const auto& c : kBlockColours)
        Particle_Colors.push_back({c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f});
}

void GameHelper::hide_hint() {
    if (!Hint_Hand_Sprite) return;
    Hint_Hand_Sprite->stopAllActions();
    Hint_Hand_Sprite->setOpacity(0);
    Hint_Hand_Sprite->setVisible(false);
}

void GameHelper::Blink_Hint(float d, float x, float y, float r) {
    if (!Hint_Hand_Sprite) return;
    eng::Sprite* hand = Hint_Hand_Sprite;
    hand->stopAllActions();
    hand->setRotation(r);
    hand->setOpacity(0);
    hand->setVisible(false);
    // x and y are unscaled coordinates; the screen ratios turn them into positions on the actual
    // screen.
    hand->setPosition(x * screenRatioX(), y * screenRatioY());
    // This list and the fade below run side by side. Showing a visible hand changes nothing, so
    // just the first delay matters. The fade starts at once, while the hand is still hidden: with
    // d = 0.7 the hand appears 0.2 s into the first fade-out, at opacity 153.
    hand->runAction(eng::repeat(eng::sequence({eng::delay(d), eng::show()}), kHandRepeats));
    hand->runAction(eng::repeat(eng::sequence({eng::fadeIn(0.5f), eng::fadeOut(0.5f)}), kHandRepeats));
}

eng::Color4F GameHelper::particleColor(int c) const {
    // Until Hint_main has filled the list its size is 0, so each colour takes this default.
    if (c < 1 || c > static_cast<int>(Particle_Colors.size())) return {};
    return Particle_Colors[static_cast<size_t>(c - 1)];
}

void GameHelper::parti_main_2(eng::Vec2 p, float d, int c, float r) {
    // The field moves on to the new system, so the delayed restart acts on this one and not on an
    // earlier burst.
    Color_Particles = eng::ParticleSystem::create("Color_Partical.plist");
    addChild(Color_Particles);
    Color_Particles->setPosition(p);
    eng::Color4F colour = particleColor(c);
    // Start and end colours are equal, so particles keep the block's hue for their whole life.
    Color_Particles->setStartColor(colour);
    Color_Particles->setEndColor(colour);
    Color_Particles->setRotation(r);
    Color_Particles->setScale(0.35f);
    Color_Particles->stopSystem();
    // Replacing the pending restart is what makes only the latest burst emit.
    scheduleOnce([this] { reset_parti_2(); }, d, "reset_parti_2");
}

void GameHelper::reset_parti_2() {
    if (Color_Particles) Color_Particles->resetSystem();
}

void GameHelper::parti_main_3(eng::Vec2 p, float d, float r) {
    Chain_Particles = eng::ParticleSystem::create("Chain_Partical.plist");
    addChild(Chain_Particles);
    Chain_Particles->setPosition(p);
    Chain_Particles->setRotation(r);
    Chain_Particles->setScale(0.55f);
    Chain_Particles->stopSystem();
    // The key differs from that of the colour burst, so a chain burst does not cancel a pending
    // colour burst.
    scheduleOnce([this] { reset_parti_3(); }, d, "reset_parti_3");
}

void GameHelper::reset_parti_3() {
    // Played here and not in parti_main_3, so the sound comes with the delayed burst and not with
    // the request.
    eng::audio().playEffect("Chain_Brocken.mp3");
    if (Chain_Particles) Chain_Particles->resetSystem();
}
