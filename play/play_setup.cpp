// Play scene creation and set-up: input listeners, background, board layer and effects helper,
// the level's data, the top panel with coins / level / moves, the booster buttons and bubbles,
// the banner strip. Depends on the level reader, the bridge singletons and the home screen.
#include <algorithm>
#include <string>

#include "app/globals.h"
#include "app/node_tags.h"
#include "app/screen_support.h"
#include "app/store_keys.h"
#include "bridge/NativeBridge.h"
#include "engine/engine.h"
#include "play/Play_Area_Demo.h"
#include "play/level_data.h"
#include "play/opacity_marks.h"
#include "play/outcome_rules.h"
#include "play/rules.h"
#include "screens/Main_Screen.h"
#include "screens/banner_strip.h"

namespace {

constexpr eng::Color4B kHudText{197, 237, 252, 255};
constexpr const char* kFont = "POETSENONE.ttf";

// Places `child` inside `box` at a fraction of the box's content size.
void placeIn(eng::Node* box, eng::Node* child, float fx, float fy) {
    const eng::Size s = box->getContentSize();
    child->setPosition(fx * s.width, fy * s.height);
    box->addChild(child);
}

eng::Label* hudLabel(const std::string& text, float size) {
    eng::Label* label = eng::Label::createWithTTF(text, kFont, size);
    label->setTextColor(kHudText);
    return label;
}

}  // namespace

// The top panel is drawn for the 640-unit canvas: on a tablet it would float as a box in the
// middle of a wider screen, and on a long phone its band would stop short of the top edge. A
// stretched copy under it runs the band on to both sides and up to the top of the screen; the
// panel itself and everything on it stay where the layout puts them.
static void Add_Panel_Backdrop(eng::Node* parent, eng::Sprite* panel) {
    const eng::Size visible = eng::director().getVisibleSize();
    const eng::Size size = panel->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    const float bottom = panel->getPositionY() - size.height * 0.5f;
    auto* backdrop = eng::Sprite::create("PA_Upper_Panel.png");
    backdrop->setAnchorPoint({0.5f, 0});
    backdrop->setPosition(visible.width * 0.5f, bottom);
    backdrop->setScaleX(std::max(1.0f, visible.width / size.width));
    parent->addChild(backdrop, 0, kTagUpperPanelBackdrop);
    const float top = bottom + size.height;
    if (visible.height > top) {
        const popup_layout::Rgba c = popup_layout::kTopPanelTop;
        auto* above = eng::ColorLayer::create({c.r, c.g, c.b, c.a}, visible.width, visible.height - top);
        above->setPosition(0, top);
        parent->addChild(above, 0, kTagUpperPanelAbove);
    }
}

eng::Scene* Play_Area_Demo::createScene() { return Create_Screen_Scene<Play_Area_Demo>(); }

Play_Area_Demo* Play_Area_Demo::create() {
    auto* layer = new Play_Area_Demo();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return eng::autoreleased(layer);
}

Play_Area_Demo::~Play_Area_Demo() {
    for (eng::Animation*& a : Machine_Animation) {
        if (a) a->release();
        a = nullptr;
    }
}

bool Play_Area_Demo::init() {
    if (!eng::Layer::init()) return false;

    scheduleOnce([this] { enableKeypad(); }, 1.5f, "enableKeypad");

    Listen_To_Input(this, Touch_Listener, Key_Listener);

    Visible_Size = eng::director().getVisibleSize();
    Advance_Count_Bg();

    Create_Board_Layer();

    Which_Level = Refresh_Count_Level();
    if (!Read_Plist_Data()) {
        Leave_Unusable_Level();
        return true;
    }

    const int displayLevel = NativeBridge::GetUserDefaultInt(store_key::Display_Level);
    // The tutorials of levels 6 and 10 are paid from a gift, given on every entry.
    if (displayLevel == 6) NativeBridge::AddUserDefaultInt(store_key::Coin_Count, 100);
    if (displayLevel == 10) NativeBridge::AddUserDefaultInt(store_key::Coin_Count, 200);

    Create_Top_Panel(displayLevel);

    // Each colour's machines carry its machine tag, its blocks the tags above it.
    Machine_Tag_Base.clear();
    for (int c = 0; c < 6; ++c) {
        Box_Tag_Counter[c] = rules::machineTagFor(c + 1) + 1;
        Machine_Tag_Base.push_back(std::to_string(rules::machineTagFor(c + 1)));
    }

    Create_Play_Area();

    Create_Booster_Buttons(displayLevel);

    // The banner band, as on the home screen and the shop.
    Black_Bar_Layer = createBannerStrip();
    addChild(Black_Bar_Layer, 0, kBannerStripTag);
    requestBannerIfNeeded(Black_Bar_Layer);

    if (displayLevel == 1) scheduleOnce([this] { Create_Hint(); }, 1.0f, "Create_Hint");

    scheduleUpdate();
    return true;
}

// The background, the board layer at its place and the effects helper on it.
void Play_Area_Demo::Create_Board_Layer() {
    Background_Sprite = eng::Sprite::create("PA_Bg_1.png");
    Background_Sprite->setPosition(viewPoint(320, 568));
    Background_Sprite->setVisible(true);
    Cover_Visible_Area(Background_Sprite);
    addChild(Background_Sprite);

    const float sx = screenRatioX(), sy = screenRatioY();
    Board_Layer = eng::Layer::create();
    addChild(Board_Layer, 2);
    Board_Layer->setPosition(GameLayerPositionX * sx, GameLayerPositionY * sy);

    Game_Helper = GameHelper::create();
    Board_Layer->addChild(Game_Helper, 10001);
    Game_Helper->Hint_main();
}

// The top panel: settings button, coins, level and moves.
void Play_Area_Demo::Create_Top_Panel(int displayLevel) {
    Upper_Panel = eng::Sprite::create("PA_Upper_Panel.png");
    eng::Vec2 panelAt = viewPoint(320, 1074);
    Upper_Panel->setPosition(panelAt.x, panelAt.y - LongdeviceScaleYDiff);
    Add_Panel_Backdrop(this, Upper_Panel);  // first: it lies under the panel
    addChild(Upper_Panel, 0, kTagUpperPanel);
    Upper_Setting_Button = eng::Sprite::create("PA_Upper_Setting.png");
    Upper_Setting_Button->setPosition(561, 63);
    Upper_Panel->addChild(Upper_Setting_Button, 0, kTagUpperSetting);
    Upper_Coin_Icon = eng::Sprite::create("PA_Upper_Coin.png");
    Upper_Coin_Icon->setPosition(80, 59);
    Upper_Panel->addChild(Upper_Coin_Icon);
    Upper_Level_Panel = eng::Sprite::create("PA_Upper_Level.png");
    Upper_Level_Panel->setPosition(242, 59);
    Upper_Panel->addChild(Upper_Level_Panel);
    Upper_Move_Panel = eng::Sprite::create("PA_Upper_Move.png");
    Upper_Move_Panel->setPosition(422, 59);
    Upper_Panel->addChild(Upper_Move_Panel);

    Coin_Label = hudLabel(eng::format("%d", NativeBridge::GetUserDefaultInt(store_key::Coin_Count)), 29);
    placeIn(Upper_Coin_Icon, Coin_Label, 0.65f, 0.55f);
    if (outcome::labelTooWide(Coin_Label->getContentSize().width)) Coin_Label->setScale(outcome::kNarrowLabelScale);
    Level_Label = hudLabel(eng::format("%d", displayLevel), 30);
    placeIn(Upper_Level_Panel, Level_Label, 0.72f, 0.57f);
    Move_Label = hudLabel(eng::format("%d", Total_Moves), 35);
    placeIn(Upper_Move_Panel, Move_Label, 0.72f, 0.57f);
}

// Booster buttons, locked until their levels; each with its lock / price label and bubble.
void Play_Area_Demo::Create_Booster_Buttons(int displayLevel) {
    const float sx = screenRatioX(), sy = screenRatioY();
    Booster_Price[0] = outcome::kBoosterPrice[0];
    Booster_Price[1] = outcome::kBoosterPrice[1];
    static const char* const kLockText[2] = {"LVL 6", "LVL 10"};
    static const char* const kTitle[2] = {"Jelly Bomb", "Box Eater"};
    static const char* const kInfo[2] = {"Tap On Any Block \nTo Explode", "Tap On Any Cutter \nTo Clear Blocks"};
    static const float kInfoSize[2] = {30, 25};
    for (int k = 0; k < 2; ++k) {
        Booster_Button[k] = eng::Sprite::create(eng::format("PA_Hint_Lock_%d.png", k + 1));
        Booster_Button[k]->setOpacity(opacity::kLockedBooster);
        Board_Layer->addChild(Booster_Button[k]);

        Booster_Lock_Label[k] = eng::Label::createWithTTF(kLockText[k], kFont, 20);
        placeIn(Booster_Button[k], Booster_Lock_Label[k], 0.5f, 0.2f);
        Booster_Lock_Label[k]->setVisible(true);

        Booster_Price_Label[k] = hudLabel(eng::format("%d", Booster_Price[k]), 24);
        placeIn(Booster_Button[k], Booster_Price_Label[k], 0.6f, 0.2f);
        Booster_Price_Label[k]->setVisible(false);

        Booster_Info_Popup[k] = eng::Sprite::create(eng::format("PA_Hint_Popup_Small_%d.png", k + 1));
        Booster_Info_Popup[k]->setScale(0);
        Board_Layer->addChild(Booster_Info_Popup[k], 3);

        Booster_Title_Label[k] = eng::Label::createWithTTF(kTitle[k], kFont, 40);
        Booster_Title_Label[k]->setTextColor({175, 23, 60, 255});
        placeIn(Booster_Info_Popup[k], Booster_Title_Label[k], 0.64f, 0.75f);

        Booster_Info_Label[k] = eng::Label::createWithTTF(kInfo[k], kFont, kInfoSize[k]);
        Booster_Info_Label[k]->setTextColor({0, 60, 146, 255});
        Booster_Info_Label[k]->setAlignment(eng::TextAlign::Center);
        placeIn(Booster_Info_Popup[k], Booster_Info_Label[k], 0.64f, 0.35f);
    }
    const float rowY = 157 * sy - 0.37f * GameLayerPositionY;
    Booster_Button[0]->setPosition(176 * sx, rowY);
    Booster_Button[1]->setPosition(471 * sx, rowY);
    for (eng::Sprite* bubble : Booster_Info_Popup) bubble->setPosition(320 * sx, 175 * sy - 0.37f * GameLayerPositionY);

    for (int k = 0; k < 2; ++k) {
        if (!outcome::boosterUnlocked(k, displayLevel)) continue;
        Booster_Lock_Label[k]->setVisible(false);
        Booster_Button[k]->setTexture(eng::format("PA_Hint_%d.png", k + 1));
        Booster_Button[k]->setOpacity(opacity::kOpenBooster);
        Booster_Price_Label[k]->setVisible(true);
    }
}

bool Play_Area_Demo::Read_Plist_Data() {
    LevelReadResult read = loadLevelData(Which_Level);
    if (!read.ok()) {
        eng::logPrint(eng::LogPriority::Error, "quillor", "level %d cannot be played: %s", Which_Level, read.error.c_str());
        Level_Is_Usable = false;
        return false;
    }
    const LevelData& d = *read.data;
    Total_Moves = d.Total_Moves;
    Total_Square = d.Total_Square;
    Total_Box = d.Total_Box;
    Total_Machine = d.Total_Machine;
    Square_Scale = d.Square_Scale;
    Box_Diff = d.Box_Diff;
    Is_Roboat_View = d.Is_Roboat_View;
    Total_Roboat = d.Total_Roboat;
    Is_Lock_View = d.Is_Lock_View;

    auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    append(Box_Color, d.Box_Color);
    append(Box_Is_Single, d.Box_Is_Single);
    append(Box_Up_Down, d.Box_Up_Down);
    append(Machine_Color, d.Machine_Color);
    append(Machine_Color_Double, d.Machine_Color_Double);
    append(Machine_Split_Count, d.Machine_Split_Count);
    append(Box_Key_Grid, d.Box_Key_Grid);
    append(Box_Chain_Grid, d.Box_Chain_Grid);
    append(Roboat_Machine_Value, d.Roboat_Machine_Value);
    append(Roboat_Machine_Pos_Start, d.Roboat_Machine_Pos_Start);
    append(Roboat_Machine_Pos_End, d.Roboat_Machine_Pos_End);
    Machine_Double.clear();
    for (int c : Machine_Color_Double) Machine_Double.push_back(c >= 1);
    for (int n = 0; n < kMaxObjects && n < kChainTableSize; ++n) Chain_Count[n] = d.Chain_Count[static_cast<size_t>(n)];

    // The scene's arrays hold at most kMaxObjects of each kind.
    if (Total_Square > kMaxObjects || Total_Box > kMaxObjects || Total_Machine > kMaxObjects ||
        Total_Roboat > kMaxObjects) {
        eng::logPrint(eng::LogPriority::Error, "quillor", "level %d cannot be played: more than %d objects of a kind",
                      Which_Level, kMaxObjects);
        Level_Is_Usable = false;
        return false;
    }
    Level_Is_Usable = true;
    return true;
}

void Play_Area_Demo::Leave_Unusable_Level() {
    // Nothing of the board exists: keep the scene inert and go home on the next frame.
    Touch_Listener->setEnabled(false);
    Main_Screen::Offer_On_Entry = true;
    scheduleOnce([] { eng::director().replaceScene(Main_Screen::createScene(), 0.5f); }, 0, "Leave_Unusable_Level");
}

void Play_Area_Demo::enableKeypad() {
    if (Key_Listener) Key_Listener->setEnabled(true);
}

void Play_Area_Demo::set_touch_off(float t) {
    if (Touch_Listener) Touch_Listener->setEnabled(false);
    // A touch-up lost while touches are off must not leave a block selected for later.
    Selected_Box = 0;
    scheduleOnce([this] { set_touch_on(); }, t, "set_touch_on");
}

void Play_Area_Demo::set_touch_on() {
    if (Touch_Listener) Touch_Listener->setEnabled(true);
}
