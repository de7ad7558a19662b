// The first scene: the launch picture for 4.5 s, the first-launch defaults, the sound switches
// and the background music, then a fade to the home screen.
#pragma once
#include "engine/node.h"

class SplaceScreen : public eng::Layer {
public:
    static eng::Scene* createScene();
    static SplaceScreen* create();
    bool init() override;
    std::string className() const override { return "SplaceScreen"; }

    void Load_Launch_Data();
    void gotoHome();

    eng::Sprite* Background = nullptr;
};
