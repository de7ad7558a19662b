// The shop panel laid over the home screen or the play scene (the opener tags it
// kTagShopPanel). It shows the coin balance and a close button; closing sets Check_Shop_Open so the opener refreshes.
#pragma once
#include <vector>

#include "app/node_tags.h"
#include "engine/input.h"
#include "engine/node.h"

class GameHelper;

class Shop_Screen : public eng::Layer {
public:
    static Shop_Screen* create();

    ~Shop_Screen() override;
    bool init() override;
    void onTouchesBegan(const std::vector<eng::Touch>& touches);
    void onTouchesMoved(const std::vector<eng::Touch>& touches);
    void onTouchesEnded(const std::vector<eng::Touch>& touches);
    void onKeyReleased(eng::KeyCode key);
    std::string className() const override { return "Shop_Screen"; }

    // Sets Check_Shop_Open and shrinks and fades the panel away in 0.25 s, then removes it.
    void Close();

    void enableKeypad();
    void set_touch_on();
    void set_touch_off(float seconds);

    using enum shop_tag::Tag;  // its pieces' tags

    eng::Sprite* Background = nullptr;
    eng::Sprite* Panel = nullptr;
    eng::Label* Coin_Label = nullptr;
    eng::Sprite* Close_Btn = nullptr;
    eng::ColorLayer* Banner_Strip = nullptr;
    GameHelper* Game_Helper = nullptr;
    eng::KeyListener* Key_Listener = nullptr;
    eng::TouchListener* Touch_Listener = nullptr;
};
