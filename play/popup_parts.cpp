// The pieces every popup of the play scene shares: opening a layer under its tag (never twice),
// the dimmer, the pop-in and fade-scale-in entrances, closing, forgetting a closed popup's nodes,
// labels in the game's font, and the rewarded-video request a video button makes.
// Depends on the play scene, outcome_rules, NativeAdNetwork and the shared globals.
#include "app/globals.h"
#include "app/node_tags.h"
#include "bridge/NativeAdNetwork.h"
#include "play/Play_Area_Demo.h"
#include "play/outcome_rules.h"

namespace {
// A popup layer's node name doubles as its closing flag: Shrink_Popup writes this name and
// Is_Popup_Live compares against it. Giving a closing layer another name would make it count as
// live again.
constexpr const char* kClosingName = "closing";
}  // namespace

// Each axis has its own ratio. With ratios of 1.5 and 2, the design point (320, 568) becomes (480,
// 1136). Just the position is scaled here; a piece's size is left alone.
eng::Vec2 Play_Area_Demo::Design_Point(float x, float y) { return {x * screenRatioX(), y * screenRatioY()}; }

// This stays true through the closing animation, because the layer keeps its tag until removeSelf
// takes it off the scene.
bool Play_Area_Demo::Is_Popup_Open(int tag) const { return getChildByTag(tag) != nullptr; }

// Open and not on its way out: a closing popup still takes its place in the dispatch, but it asks
// for nothing and is paid nothing.
bool Play_Area_Demo::Is_Popup_Live(int tag) const {
    // A missing layer is not live either; the null test has to come before the name is read.
    const eng::Node* layer = getChildByTag(tag);
    return layer && layer->getName() != kClosingName;
}

// Returns null when the tag is taken, and that includes a popup still shrinking away. Callers must
// then return before they write their fields.
eng::Layer* Play_Area_Demo::Open_Popup_Layer(int tag, int z) {
    // A popup whose tag is open already is not opened again: a second copy would take the
    // touches meant for the first and leave its fields pointing at the wrong nodes.
    if (Is_Popup_Open(tag)) return nullptr;
    // The scene holds the layer as its child. The popup structs keep bare pointers into it, which
    // is why Forget_Popup has to clear them before it goes.
    eng::Layer* layer = eng::Layer::create();
    addChild(layer, z, tag);
    // The layer's offset uses the same two ratios as Design_Point, so the layer and the pieces
    // inside it shift together on other screen shapes.
    layer->setPosition(GameLayerPositionX * screenRatioX(), GameLayerPositionY * screenRatioY());
    return layer;
}

// Takes a design point, not a layer point. The tag is set on the child, so code holding just the
// layer can find it again, as Close_Popup does with the dimmer.
eng::Sprite* Play_Area_Demo::Add_Popup_Sprite(eng::Layer* layer, const std::string& picture, float x, float y, int tag) {
    eng::Sprite* s = eng::Sprite::create(picture);
    s->setPosition(Design_Point(x, y));
    layer->addChild(s, 0, tag);
    return s;
}

eng::Sprite* Play_Area_Demo::Add_Popup_Sprite(eng::Layer* layer, const popup_layout::Piece& piece, int tag) {
    return Add_Popup_Sprite(layer, piece.picture, piece.x, piece.y, tag);
}

// The tag is what Close_Popup looks for when it fades the dimmer. Add this before the other
// pieces: they share z 0, so the order of adding decides what is drawn on top.
eng::Sprite* Play_Area_Demo::Add_Dimmer(eng::Layer* layer) {
    eng::Sprite* dimmer = Add_Popup_Sprite(layer, popup_layout::kDimmer, kTagPopupDimmer);
    dimmer->setScale(popup_layout::kDimmerScale);
    return dimmer;
}

// Here the position is already in the layer's space, so callers with a design point convert it
// first. The label pointer is written without a test and must not be null.
eng::Sprite* Play_Area_Demo::Add_Coin_Counter(eng::Layer* layer, eng::Vec2 at, int balance,
                                              const popup_layout::Text& style, bool narrowWhenWide,
                                              eng::Label** label) {
    eng::Sprite* icon = eng::Sprite::create(popup_layout::kCoinIcon);
    icon->setPosition(at);
    layer->addChild(icon, 0, kTagCoinCounter);
    eng::Label* text = Make_Label(eng::format("%d", balance), style);
    // The label is a child of the icon, so it moves and pops in with it, and style.x and style.y
    // are read as fractions. On an icon 100 by 40, 0.65 and 0.55 give (65, 22).
    text->setPosition(icon->getContentSize().width * style.x, icon->getContentSize().height * style.y);
    if (narrowWhenWide && outcome::labelTooWide(text->getContentSize().width)) text->setScale(outcome::kNarrowLabelScale);
    icon->addChild(text, 0, kCoinIconLabel);
    *label = text;
    return icon;
}

eng::Label* Play_Area_Demo::Make_Label(const std::string& text, float size) {
    return eng::Label::createWithTTF(text, popup_layout::kFont, size);
}

// The style's x and y are not applied, since they mean design points for some texts and fractions
// of a parent for others; the caller places the label. An outline width of 0 skips the outline.
eng::Label* Play_Area_Demo::Make_Label(const std::string& text, const popup_layout::Text& style) {
    eng::Label* label = Make_Label(text, style.size);
    label->setTextColor({style.fill.r, style.fill.g, style.fill.b, style.fill.a});
    if (style.outlineWidth > 0)
        label->enableOutline({style.outline.r, style.outline.g, style.outline.b, style.outline.a}, style.outlineWidth);
    return label;
}

// Keeps the node at scale 0 for t seconds, then grows it to 1 in 0.1 s; the optional action
// follows at t + 0.1. The end scale is fixed at 1, so a node meant to rest at another scale, such
// as the dimmer at 2, does not belong here.
void Play_Area_Demo::Pop_In(eng::Node* node, float t, eng::Action* then) {
    // Ends an earlier entrance or button bounce first; otherwise two actions would both drive the
    // scale.
    node->stopAllActions();
    node->setScale(0);
    if (then)
        node->runAction(eng::sequence({eng::delay(t), eng::easeBackOut(eng::scaleTo(0.1f, 1)), then}));
    else
        node->runAction(eng::sequence({eng::delay(t), eng::easeBackOut(eng::scaleTo(0.1f, 1))}));
}

void Play_Area_Demo::Fade_Scale_In(eng::Node* node) {
    node->stopAllActions();
    node->setScale(0);
    node->setOpacity(0);
    // Spawn runs the fade and the growth side by side, so the entrance takes 0.3 s, not 0.6.
    node->runAction(eng::spawn({eng::fadeIn(0.3f), eng::easeBackOut(eng::scaleTo(0.3f, 1))}));
}

// Waits, shrinks the layer to nothing in d seconds, then forgets and removes it. It makes no sound
// and blocks no touches; callers see to both.
void Play_Area_Demo::Shrink_Popup(int tag, float d, float wait) {
    eng::Node* layer = getChildByTag(tag);
    if (!layer) return;
    // A second call replaces a shrink in progress, so the layer is not forgotten and removed by
    // two sequences.
    layer->stopAllActions();
    // Set before the wait begins: from this moment the popup can ask for no video and is paid
    // nothing, though it is still on screen.
    layer->setName(kClosingName);
    // The order matters: Forget_Popup clears the pointers while the nodes still exist, and only
    // then does the layer leave the scene.
    layer->runAction(eng::sequence({eng::delay(wait), eng::easeBackInOut(eng::scaleTo(d, 0)),
                                    eng::callFunc([this, tag] { Forget_Popup(tag); }), eng::removeSelf()}));
}

// Closes a popup for a button or the back key: d is the shrink time and f the dimmer's own fade.
// Touches stay off for as long as the shrink lasts. With no such layer it does nothing, not even
// the sound.
void Play_Area_Demo::Close_Popup(int tag, float d, float f) {
    eng::Node* layer = getChildByTag(tag);
    if (!layer) return;
    eng::audio().playEffect("Popup_Close.mp3");
    if (eng::Node* dimmer = layer->getChildByTag(kTagPopupDimmer)) dimmer->runAction(eng::fadeOut(f));
    Shrink_Popup(tag, d);
    set_touch_off(d);
}

// Called from the end of Shrink_Popup. A pointer field added to one of these structs needs its
// line here, or it would outlive its node.
void Play_Area_Demo::Forget_Popup(int tag) {
    // The layer is about to go: nothing may keep pointing into it.
    switch (tag) {
    case kTagLevelComplete:
        Complete.Complete_Layer = nullptr;
        Complete.Complete_Coin_Panel = Complete.Complete_Coin_Button = nullptr;
        Complete.Complete_Continue_Button = Complete.Complete_Coin_Icon = nullptr;
        Complete.Complete_Reward_Label = Complete.Complete_Coin_Label = nullptr;
        break;
    case kTagOutOfMoves:
        Out_Of_Move.Out_Of_Move_Layer = nullptr;
        Out_Of_Move.Out_Of_Move_Dimmer = Out_Of_Move.Out_Of_Move_Close_Button = Out_Of_Move.Out_Of_Move_Coin_Button = nullptr;
        Out_Of_Move.Out_Of_Move_Video_Button = Out_Of_Move.Out_Of_Move_Coin_Icon = nullptr;
        Out_Of_Move.Out_Of_Move_Coin_Label = nullptr;
        // The loop takes references, so the array's own slots become null rather than copies of
        // them.
        for (eng::Sprite*& coin : Coins.Coin_Spend_Sprite) coin = nullptr;
        break;
    case kTagFreeCoins:
        Free_Coin.Free_Coin_Layer = nullptr;
        Free_Coin.Free_Coin_Dimmer = Free_Coin.Free_Coin_Panel = nullptr;
        Free_Coin.Free_Coin_Video_Button = Free_Coin.Free_Coin_Close_Button = nullptr;
        Free_Coin.Free_Coin_Coin_Icon = nullptr;
        Free_Coin.Free_Coin_Amount_Label = Free_Coin.Free_Coin_Coin_Label = nullptr;
        // Undoes the hiding done in Create_Free_Coin. If the out of moves popup went first, its
        // case has already set this pointer to null and the line is skipped.
        if (Out_Of_Move.Out_Of_Move_Close_Button) Out_Of_Move.Out_Of_Move_Close_Button->setVisible(true);
        break;
    case kTagVideoError:
        Video_Error.Video_Error_Layer = nullptr;
        Video_Error.Video_Error_Dimmer = Video_Error.Video_Error_Panel = Video_Error.Video_Error_Okay_Button = nullptr;
        break;
    case kTagRateUs:
        Rate_Us.Rate_Us_Layer = nullptr;
        Rate_Us.Rate_Us_Dimmer = Rate_Us.Rate_Us_Panel = Rate_Us.Rate_Us_Close_Button = Rate_Us.Rate_Us_Rate_Button = nullptr;
        break;
    case kTagSettings:
        Setting.Setting_Layer = nullptr;
        Setting.Setting_Dimmer = Setting.Setting_Panel_Sprite = Setting.Setting_Close_Button = Setting.Setting_Music_Button = nullptr;
        Setting.Setting_Sfx_Button = Setting.Setting_Vibrate_Button = Setting.Setting_Store_Button = Setting.Setting_Rate_Button = nullptr;
        Setting.Setting_Home_Button = nullptr;
        break;
    default: break;
    }
    // A popup that closes while its video is pending takes the request with it. Get_Rewards_Ads
    // zeroes the asker before it pays, so a paid popup's closing cancels nothing.
    if (tag == Reward_Video.Reward_Asker_Tag) Drop_Reward_Request();
}

// The point must be in the space of the button's parent, which is what getBoundingBox uses. A null
// field, as left by Forget_Popup, or a hidden button gives no hit.
bool Play_Area_Demo::Button_Hit(eng::Node* button, eng::Vec2 layerPoint) {
    return button && button->isVisible() && button->getBoundingBox().containsPoint(layerPoint);
}

void Play_Area_Demo::Press_Button(eng::Node* button) {
    GameHelper::Tap_sound();
    GameHelper::Scale_in_out_once(button);
}

void Play_Area_Demo::Ask_Reward_Video(int askerTag) {
    if (Rewards_Ads_Valable) {
        // Stops actions on the scene itself, so a start still waiting from an earlier press is
        // replaced and one video is asked for.
        stopAllActions();
        runAction(eng::sequence({eng::delay(0.25f), eng::callFunc([this, askerTag] { Start_Reward_Video(askerTag); })}));
    } else {
        Create_Video_Error();
    }
    set_touch_off(0.25f);
}

void Play_Area_Demo::Start_Reward_Video(int askerTag) {
    // The popup may have started closing during the short delay; then nobody asks.
    if (!Is_Popup_Live(askerTag)) return;
    NativeAdNetwork::RewardAdShow();
    NativeAdNetwork* ads = NativeAdNetwork::getInstance();
    Reward_Video.Reward_Asker_Tag = askerTag;
    // Read after RewardAdShow, so the stored id is the one in force once the video has been
    // requested. The poll later compares against it.
    Reward_Video.Reward_Asker_Request = ads->Reward_Request_Id;
    // Clears a poll left under the same key before the new one starts.
    unschedule("Get_Rewards_Ads");
    schedule([this] { Get_Rewards_Ads(); }, 0, eng::Node::kRepeatForever, 0, "Get_Rewards_Ads");
}

// Can be called with no request pending: an asker of 0 skips the cancel and the rest changes
// nothing.
void Play_Area_Demo::Drop_Reward_Request() {
    unschedule("Get_Rewards_Ads");
    // Cancels just while the network still carries this scene's id; a newer request made elsewhere
    // is left running. The comparison has to come before the two fields are zeroed.
    if (Reward_Video.Reward_Asker_Tag != 0 && NativeAdNetwork::getInstance()->Reward_Request_Id == Reward_Video.Reward_Asker_Request)
        NativeAdNetwork::RewardAdCancel();
    Reward_Video.Reward_Asker_Tag = 0;
    Reward_Video.Reward_Asker_Request = 0;
}
