// Shop panel: layout, close button, banner band.
#include "screens/Shop_Screen.h"

#include "app/globals.h"
#include "app/node_tags.h"
#include "app/screen_support.h"
#include "app/store_keys.h"
#include "bridge/NativeBridge.h"
#include "effects/GameHelper.h"
#include "engine/engine.h"
#include "screens/banner_strip.h"

// Builds the shop panel and dismisses it again. init adds the background, the hint helper, the
// panel with its coin balance and close button, and last the banner strip. A touch that lands on
// the close button goes from onTouchesBegan to Close, which raises the global Check_Shop_Open and
// lets a sequence of actions remove the layer. The touch and key listeners filled in by
// Listen_To_Input are what the enable methods switch.
Shop_Screen* Shop_Screen::create() { return Create_Layer<Shop_Screen>(); }

Shop_Screen::~Shop_Screen() = default;

bool Shop_Screen::init() {
    if (!eng::Layer::init()) return false;

    scheduleOnce([this] { enableKeypad(); }, 1.5f, "enableKeypad");
    Listen_To_Input(this, Touch_Listener, Key_Listener);

    Background = eng::Sprite::create("PA_Shop_Bg.png");
    Background->setPosition(viewPoint(320, 568));
    Background->setTag(kTagBackground);
    Cover_Visible_Area(Background);
    addChild(Background);

    Game_Helper = GameHelper::create();
    addChild(Game_Helper, 100);
    Game_Helper->Hint_main();

    Panel = eng::Sprite::create("PA_Shop_Panel.png");
    Panel->setPosition(viewPoint(320, 0).x, viewPoint(0, 1065).y - LongdeviceScaleYDiff);
    Panel->setTag(kTagPanel);
    addChild(Panel);
    eng::Size panel = Panel->getContentSize();
    Coin_Label = eng::Label::createWithTTF(std::to_string(NativeBridge::GetUserDefaultInt(store_key::Coin_Count)),
                                           "POETSENONE.ttf", 28);
    Coin_Label->setTextColor({197, 237, 252, 255});
    // The label is a child of Panel, so its place is a share of the panel's own size: on a panel
    // of 600 by 800 it sits at 108, 480.
    Coin_Label->setPosition(panel.width * 0.18f, panel.height * 0.6f);
    Coin_Label->setTag(kTagCoinLabel);
    Panel->addChild(Coin_Label);
    Close_Btn = eng::Sprite::create("PA_Shop_CLose.png");
    Close_Btn->setPosition(540, 85);
    Close_Btn->setTag(kTagClose);
    Panel->addChild(Close_Btn);

    Banner_Strip = createBannerStrip();
    addChild(Banner_Strip);
    requestBannerIfNeeded(Banner_Strip);

    eng::audio().playEffect("Popup_Open.mp3", false, 1, 0, 1);
    return true;
}

void Shop_Screen::enableKeypad() { Key_Listener->setEnabled(true); }
void Shop_Screen::set_touch_on() { Touch_Listener->setEnabled(true); }
void Shop_Screen::set_touch_off(float seconds) {
    Touch_Listener->setEnabled(false);
    scheduleOnce([this] { set_touch_on(); }, seconds, "set_touch_on");
}

void Shop_Screen::onTouchesBegan(const std::vector<eng::Touch>& touches) {
    // Close runs its animation on this layer, so a second tap during those 0.25 s stops here and
    // cannot start the closing again.
    if (touches.empty() || isRunningActions()) return;
    // The button's bounding box is in the coordinates of its parent, Panel, so the touch has to be
    // converted to the same space before the test.
    eng::Vec2 at = Panel->convertToNodeSpace(touches.front().location);
    if (!Close_Btn->getBoundingBox().containsPoint(at)) return;
    GameHelper::Tap_sound();
    GameHelper::Scale_in_out_once(Close_Btn);
    Close();
}

void Shop_Screen::Close() {
    Check_Shop_Open = true;
    stopAllActions();
    // The shrink and the fade run together; removeSelf must stay last in the sequence, or the
    // layer would go before they had played.
    runAction(eng::sequence({eng::spawn({eng::scaleTo(0.25f, 0), eng::fadeOut(0.25f)}), eng::removeSelf()}));
}

// The opener handles the back key; moves and ends mean nothing here.
void Shop_Screen::onTouchesMoved(const std::vector<eng::Touch>&) {}
void Shop_Screen::onTouchesEnded(const std::vector<eng::Touch>&) {}
void Shop_Screen::onKeyReleased(eng::KeyCode) {}
