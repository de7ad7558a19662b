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
    // In a box 100 wide and 60 high, fractions 0.5 and 0.2 give (50, 12) in the box's own space,
    // so the child moves with the box.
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

// A failed init releases the new layer and yields null, so a caller has to test the result. init
// also returns true for a level that cannot be played, so a non-null layer does not prove that a
// board was built.
Play_Area_Demo* Play_Area_Demo::create() {
    auto* layer = new Play_Area_Demo();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return eng::autoreleased(layer);
}

Play_Area_Demo::~Play_Area_Demo() {
    for (eng::Animation*& a : Board.Machine_Animation) {
        if (a) a->release();
        a = nullptr;
    }
}

bool Play_Area_Demo::init() {
    if (!eng::Layer::init()) return false;

    scheduleOnce([this] { enableKeypad(); }, 1.5f, "enableKeypad");

    Listen_To_Input(this, Stage.Touch_Listener, Stage.Key_Listener);

    Stage.Visible_Size = eng::director().getVisibleSize();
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
    Board.Machine_Tag_Base.clear();
    for (int c = 0; c < 6; ++c) {
        Board.Box_Tag_Counter[c] = rules::machineTagFor(c + 1) + 1;
        Board.Machine_Tag_Base.push_back(std::to_string(rules::machineTagFor(c + 1)));
    }

    Create_Play_Area();

    Create_Booster_Buttons(displayLevel);

    // The banner band, as on the home screen and the shop.
    Stage.Black_Bar_Layer = createBannerStrip();
    addChild(Stage.Black_Bar_Layer, 0, kBannerStripTag);
    requestBannerIfNeeded(Stage.Black_Bar_Layer);

    if (displayLevel == 1) scheduleOnce([this] { Create_Hint(); }, 1.0f, "Create_Hint");

    scheduleUpdate();
    return true;
}

// The background, the board layer at its place and the effects helper on it.
void Play_Area_Demo::Create_Board_Layer() {
    Stage.Background_Sprite = eng::Sprite::create("PA_Bg_1.png");
    Stage.Background_Sprite->setPosition(viewPoint(320, 568));
    Stage.Background_Sprite->setVisible(true);
    Cover_Visible_Area(Stage.Background_Sprite);
    addChild(Stage.Background_Sprite);

    const float sx = screenRatioX(), sy = screenRatioY();
    Stage.Board_Layer = eng::Layer::create();
    addChild(Stage.Board_Layer, 2);
    Stage.Board_Layer->setPosition(GameLayerPositionX * sx, GameLayerPositionY * sy);

    Stage.Game_Helper = GameHelper::create();
    Stage.Board_Layer->addChild(Stage.Game_Helper, 10001);
    Stage.Game_Helper->Hint_main();
}

// The top panel: settings button, coins, level and moves.
void Play_Area_Demo::Create_Top_Panel(int displayLevel) {
    Hud.Upper_Panel = eng::Sprite::create("PA_Upper_Panel.png");
    eng::Vec2 panelAt = viewPoint(320, 1074);
    Hud.Upper_Panel->setPosition(panelAt.x, panelAt.y - LongdeviceScaleYDiff);
    Add_Panel_Backdrop(this, Hud.Upper_Panel);  // first: it lies under the panel
    addChild(Hud.Upper_Panel, 0, kTagUpperPanel);
    Hud.Upper_Setting_Button = eng::Sprite::create("PA_Upper_Setting.png");
    Hud.Upper_Setting_Button->setPosition(561, 63);
    Hud.Upper_Panel->addChild(Hud.Upper_Setting_Button, 0, kTagUpperSetting);
    Hud.Upper_Coin_Icon = eng::Sprite::create("PA_Upper_Coin.png");
    Hud.Upper_Coin_Icon->setPosition(80, 59);
    Hud.Upper_Panel->addChild(Hud.Upper_Coin_Icon);
    Hud.Upper_Level_Panel = eng::Sprite::create("PA_Upper_Level.png");
    Hud.Upper_Level_Panel->setPosition(242, 59);
    Hud.Upper_Panel->addChild(Hud.Upper_Level_Panel);
    Hud.Upper_Move_Panel = eng::Sprite::create("PA_Upper_Move.png");
    Hud.Upper_Move_Panel->setPosition(422, 59);
    Hud.Upper_Panel->addChild(Hud.Upper_Move_Panel);

    Hud.Coin_Label = hudLabel(eng::format("%d", NativeBridge::GetUserDefaultInt(store_key::Coin_Count)), 29);
    placeIn(Hud.Upper_Coin_Icon, Hud.Coin_Label, 0.65f, 0.55f);
    if (outcome::labelTooWide(Hud.Coin_Label->getContentSize().width)) Hud.Coin_Label->setScale(outcome::kNarrowLabelScale);
    Hud.Level_Label = hudLabel(eng::format("%d", displayLevel), 30);
    placeIn(Hud.Upper_Level_Panel, Hud.Level_Label, 0.72f, 0.57f);
    Hud.Move_Label = hudLabel(eng::format("%d", Level.Total_Moves), 35);
    placeIn(Hud.Upper_Move_Panel, Hud.Move_Label, 0.72f, 0.57f);
}

// Booster buttons, locked until their levels; each with its lock / price label and bubble.
void Play_Area_Demo::Create_Booster_Buttons(int displayLevel) {
    const float sx = screenRatioX(), sy = screenRatioY();
    Boosters.Booster_Price[0] = outcome::kBoosterPrice[0];
    Boosters.Booster_Price[1] = outcome::kBoosterPrice[1];
    static const char* const kLockText[2] = {"LVL 6", "LVL 10"};
    static const char* const kTitle[2] = {"Jelly Bomb", "Box Eater"};
    static const char* const kInfo[2] = {"Tap On Any Block \nTo Explode", "Tap On Any Cutter \nTo Clear Blocks"};
    static const float kInfoSize[2] = {30, 25};
    for (int k = 0; k < 2; ++k) {
        Boosters.Booster_Button[k] = eng::Sprite::create(eng::format("PA_Hint_Lock_%d.png", k + 1));
        Boosters.Booster_Button[k]->setOpacity(opacity::kLockedBooster);
        Stage.Board_Layer->addChild(Boosters.Booster_Button[k]);

        Boosters.Booster_Lock_Label[k] = eng::Label::createWithTTF(kLockText[k], kFont, 20);
        placeIn(Boosters.Booster_Button[k], Boosters.Booster_Lock_Label[k], 0.5f, 0.2f);
        Boosters.Booster_Lock_Label[k]->setVisible(true);

        Boosters.Booster_Price_Label[k] = hudLabel(eng::format("%d", Boosters.Booster_Price[k]), 24);
        placeIn(Boosters.Booster_Button[k], Boosters.Booster_Price_Label[k], 0.6f, 0.2f);
        Boosters.Booster_Price_Label[k]->setVisible(false);

        Boosters.Booster_Info_Popup[k] = eng::Sprite::create(eng::format("PA_Hint_Popup_Small_%d.png", k + 1));
        Boosters.Booster_Info_Popup[k]->setScale(0);
        Stage.Board_Layer->addChild(Boosters.Booster_Info_Popup[k], 3);

        Boosters.Booster_Title_Label[k] = eng::Label::createWithTTF(kTitle[k], kFont, 40);
        Boosters.Booster_Title_Label[k]->setTextColor({175, 23, 60, 255});
        placeIn(Boosters.Booster_Info_Popup[k], Boosters.Booster_Title_Label[k], 0.64f, 0.75f);

        Boosters.Booster_Info_Label[k] = eng::Label::createWithTTF(kInfo[k], kFont, kInfoSize[k]);
        Boosters.Booster_Info_Label[k]->setTextColor({0, 60, 146, 255});
        Boosters.Booster_Info_Label[k]->setAlignment(eng::TextAlign::Center);
        placeIn(Boosters.Booster_Info_Popup[k], Boosters.Booster_Info_Label[k], 0.64f, 0.35f);
    }
    const float rowY = 157 * sy - 0.37f * GameLayerPositionY;
    Boosters.Booster_Button[0]->setPosition(176 * sx, rowY);
    Boosters.Booster_Button[1]->setPosition(471 * sx, rowY);
    for (eng::Sprite* bubble : Boosters.Booster_Info_Popup) bubble->setPosition(320 * sx, 175 * sy - 0.37f * GameLayerPositionY);

    for (int k = 0; k < 2; ++k) {
        if (!outcome::boosterUnlocked(k, displayLevel)) continue;
        Boosters.Booster_Lock_Label[k]->setVisible(false);
        Boosters.Booster_Button[k]->setTexture(eng::format("PA_Hint_%d.png", k + 1));
        Boosters.Booster_Button[k]->setOpacity(opacity::kOpenBooster);
        Boosters.Booster_Price_Label[k]->setVisible(true);
    }
}

bool Play_Area_Demo::Read_Plist_Data() {
    LevelReadResult read = loadLevelData(Which_Level);
    if (!read.ok()) {
        eng::logPrint(eng::LogPriority::Error, "quillor", "level %d cannot be played: %s", Which_Level, read.error.c_str());
        Level.Level_Is_Usable = false;
        return false;
    }
    const LevelData& d = *read.data;
    Level.Total_Moves = d.Total_Moves;
    Level.Total_Square = d.Total_Square;
    Level.Total_Box = d.Total_Box;
    Level.Total_Machine = d.Total_Machine;
    Level.Square_Scale = d.Square_Scale;
    Level.Box_Diff = d.Box_Diff;
    Level.Is_Roboat_View = d.Is_Roboat_View;
    Level.Total_Roboat = d.Total_Roboat;
    Level.Is_Lock_View = d.Is_Lock_View;

    auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    append(Level.Box_Color, d.Box_Color);
    append(Level.Box_Is_Single, d.Box_Is_Single);
    append(Level.Box_Up_Down, d.Box_Up_Down);
    append(Level.Machine_Color, d.Machine_Color);
    append(Level.Machine_Color_Double, d.Machine_Color_Double);
    append(Level.Machine_Split_Count, d.Machine_Split_Count);
    append(Level.Box_Key_Grid, d.Box_Key_Grid);
    append(Level.Box_Chain_Grid, d.Box_Chain_Grid);
    append(Level.Roboat_Machine_Value, d.Roboat_Machine_Value);
    append(Level.Roboat_Machine_Pos_Start, d.Roboat_Machine_Pos_Start);
    append(Level.Roboat_Machine_Pos_End, d.Roboat_Machine_Pos_End);
    Level.Machine_Double.clear();
    for (int c : Level.Machine_Color_Double) Level.Machine_Double.push_back(c >= 1);
    for (int n = 0; n < kMaxObjects && n < kChainTableSize; ++n) Level.Chain_Count[n] = d.Chain_Count[static_cast<size_t>(n)];

    // The scene's arrays hold at most kMaxObjects of each kind.
    if (Level.Total_Square > kMaxObjects || Level.Total_Box > kMaxObjects || Level.Total_Machine > kMaxObjects ||
        Level.Total_Roboat > kMaxObjects) {
        eng::logPrint(eng::LogPriority::Error, "quillor", "level %d cannot be played: more than %d objects of a kind",
                      Which_Level, kMaxObjects);
        Level.Level_Is_Usable = false;
        return false;
    }
    Level.Level_Is_Usable = true;
    return true;
}

void Play_Area_Demo::Leave_Unusable_Level() {
    // Nothing of the board exists: keep the scene inert and go home on the next frame.
    Stage.Touch_Listener->setEnabled(false);
    Main_Screen::Offer_On_Entry = true;
    scheduleOnce([] { eng::director().replaceScene(Main_Screen::createScene(), 0.5f); }, 0, "Leave_Unusable_Level");
}

void Play_Area_Demo::enableKeypad() {
    if (Stage.Key_Listener) Stage.Key_Listener->setEnabled(true);
}

void Play_Area_Demo::set_touch_off(float t) {
    if (Stage.Touch_Listener) Stage.Touch_Listener->setEnabled(false);
    // A touch-up lost while touches are off must not leave a block selected for later.
    Rules.Selected_Box = 0;
    scheduleOnce([this] { set_touch_on(); }, t, "set_touch_on");
}

void Play_Area_Demo::set_touch_on() {
    if (Stage.Touch_Listener) Stage.Touch_Listener->setEnabled(true);
}
