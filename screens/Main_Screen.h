// The home screen: title, coin balance, play / shop / more games / rate / sound / music buttons,
// the banner band; the back key opens the host's exit flow.
#pragma once
#include <vector>

#include "app/node_tags.h"
#include "engine/input.h"
#include "engine/node.h"

class Main_Screen : public eng::Layer {
public:
    static eng::Scene* createScene();
    static Main_Screen* create();

    ~Main_Screen() override;
    void update(float dt) override;
    bool init() override;
    void onTouchesBegan(const std::vector<eng::Touch>& touches);
    void onTouchesMoved(const std::vector<eng::Touch>& touches);
    void onTouchesEnded(const std::vector<eng::Touch>& touches);
    void onKeyReleased(eng::KeyCode key);
    std::string className() const override { return "Main_Screen"; }

    void enableKeypad();
    void Entery_Efftes();
    void set_touch_on();
    void set_touch_off(float seconds);
    // Replaces the home screen with the play scene of Which_Level.
    void Start_Play();
    // The play scene once its files are in (Play_Files_Ready); until then the home screen
    // stays, untouchable, while the page shows how far they have come.
    void Enter_Play();
    // When Which_Level cannot be played: opens the offer of the nearest playable level (or only
    // the message when there is none) and returns true; the reason is logged once per level
    // unless `logReason` is false (it was logged already).
    bool Offer_Playable_Level(bool logReason = true);
    // Set by a play scene that found its level unplayable: the next home screen says so at once.
    static inline bool Offer_On_Entry = false;

    // Tags of the buttons, so tools and tests can reach them by tag.
    using enum home_tag::Tag;

    eng::Sprite* Background = nullptr;
    eng::Sprite* Title = nullptr;
    eng::Sprite* Play_Btn = nullptr;
    eng::Sprite* Coin_Panel = nullptr;
    eng::Label* Coin_Label = nullptr;
    eng::Sprite* More_Btn = nullptr;
    eng::Sprite* Rate_Btn = nullptr;
    eng::Sprite* Shop_Btn = nullptr;
    eng::Sprite* Sound_Btn = nullptr;
    eng::Sprite* Music_Btn = nullptr;
    eng::ColorLayer* Banner_Strip = nullptr;
    eng::Node* Level_Offer = nullptr;  // the open offer of a playable level, or null
    int Offered_Level = 0;
    eng::KeyListener* Key_Listener = nullptr;
    eng::TouchListener* Touch_Listener = nullptr;

private:
    eng::Sprite* addButton(const char* file, float x, float y, int z, int tag, float popDelay);
};
