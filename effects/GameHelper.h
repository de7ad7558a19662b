// GameHelper: the small effects layer every screen uses — the button sound, press and pulse
// animations, the pointing hand of the booster tutorials, and the colour and chain particle
// bursts of the play rules. The three static helpers need no instance. Engine layer only.
#pragma once
#include <vector>

#include "engine/engine.h"

class GameHelper : public eng::Layer {
public:
    static GameHelper* create();
    bool init() override;
    std::string className() const override { return "GameHelper"; }

    // --- no instance needed -------------------------------------------------------------------
    // Plays "button_common.mp3".
    static void Tap_sound();
    // Stops the node's actions; scale to 0.9 in 0.1 s, then back to 1 in 0.1 s.
    static void Scale_in_out_once(eng::Node* node);
    // Stops the node's actions; forever: scale to s in t seconds, then to 1 in t seconds.
    static void Scale_in_out_Speed_Scale(eng::Node* node, float s, float t);

    // --- on an instance ------------------------------------------------------------------------
    // Creates the hidden hand and fills Particle_Colors; once, when the layer is set up.
    void Hint_main();
    // Stops the hand, opacity 0, hidden.
    void hide_hint();
    // Hand at (x·sx, y·sy) rotated r degrees: shows after d seconds, then pulses once a second.
    void Blink_Hint(float d, float x, float y, float r);
    // Colour burst of block colour c (1..6) at p, emitted after d seconds; only the latest
    // requested burst is emitted.
    void parti_main_2(eng::Vec2 p, float d, int c, float r);
    void reset_parti_2();
    // Chain burst at p after d seconds, with the chain-break sound.
    void parti_main_3(eng::Vec2 p, float d, float r);
    void reset_parti_3();

    // Block colours 1..6 as particle colours, index colour − 1; the colour of c, or white for a
    // colour outside 1..6 (level data never has one).
    eng::Color4F particleColor(int c) const;

    eng::Sprite* Hint_Hand_Sprite = nullptr;
    std::vector<eng::Color4F> Particle_Colors;
    eng::ParticleSystem* Color_Particles = nullptr;
    eng::ParticleSystem* Chain_Particles = nullptr;

protected:
    GameHelper() = default;
};
