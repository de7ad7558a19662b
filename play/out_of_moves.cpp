// The out-of-moves popup: three more moves for 150 coins or for a rewarded video, or a close
// that restarts the level. Depends on the play scene, outcome_rules, NativeBridge,
// NativeAdNetwork, the coin flights and the effects helper.
#include "app/globals.h"
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"
#include "play/Play_Area_Demo.h"
#include "play/outcome_rules.h"

void Play_Area_Demo::Create_Out_Of_Move_Popup() {
    // A level already completed in this scene has no out-of-moves end.
    if (Complete.Level_Complete_Shown) return;
    eng::Layer* opened = Open_Popup_Layer(kTagOutOfMoves, outcome::kZOutOfMoves);
    if (!opened) return;  // open already: its fields stay as they are
    Out_Of_Move.Out_Of_Move_Layer = opened;
    eng::Layer* layer = Out_Of_Move.Out_Of_Move_Layer;
    Out_Of_Move.Move_Price = outcome::kMovePrice;

    Out_Of_Move.Out_Of_Move_Dimmer = Add_Dimmer(layer);
    namespace L = popup_layout::out_of_moves;
    eng::Sprite* panel = Add_Popup_Sprite(layer, L::kPanel, kTagPopupPanel);
    Out_Of_Move.Out_Of_Move_Close_Button = Add_Popup_Sprite(layer, L::kClose, kButtonClose);
    eng::Sprite* moves = Add_Popup_Sprite(layer, L::kMoves);
    eng::Label* message = Make_Label(L::kMessage, L::kMessageText);
    message->setPosition(Design_Point(L::kMessageText.x, L::kMessageText.y));
    layer->addChild(message, 0, kMessageLabel);
    Out_Of_Move.Out_Of_Move_Coin_Button = Add_Popup_Sprite(layer, L::kCoinButton, kButtonCoins);
    Out_Of_Move.Out_Of_Move_Video_Button = Add_Popup_Sprite(layer, L::kVideoButton, kButtonVideo);
    // The popup's counter covers the HUD's own one exactly, wherever the HUD sits on this screen.
    eng::Vec2 counterAt = Design_Point(L::kCoinCounter.x, L::kCoinCounter.y);
    if (Hud.Upper_Coin_Icon) counterAt = layer->convertToNodeSpace(Hud.Upper_Coin_Icon->getWorldPosition());
    Out_Of_Move.Out_Of_Move_Coin_Icon = Add_Coin_Counter(layer, counterAt, NativeBridge::GetUserDefaultInt(store_key::Coin_Count),
                                                         L::kCoinText, true, &Out_Of_Move.Out_Of_Move_Coin_Label);

    Pop_In(panel, 0.2f);
    Pop_In(Out_Of_Move.Out_Of_Move_Close_Button, 0.25f);
    Pop_In(moves, 0.3f);
    Pop_In(message, 0.35f);
    Pop_In(Out_Of_Move.Out_Of_Move_Coin_Button, 0.4f);
    Pop_In(Out_Of_Move.Out_Of_Move_Video_Button, 0.45f);
    Pop_In(Out_Of_Move.Out_Of_Move_Coin_Icon, 0.5f);

    set_touch_off(0.6f);
    eng::audio().playEffect("Level_Failed.mp3");
    NativeAdNetwork::addAnalyticsData1(eng::format("Quillor_OOM_%d", NativeBridge::GetUserDefaultInt(store_key::Display_Level)));
}

bool Play_Area_Demo::Out_Of_Move_Touch(eng::Vec2 p) {
    if (Button_Hit(Out_Of_Move.Out_Of_Move_Close_Button, p)) {
        Press_Button(Out_Of_Move.Out_Of_Move_Close_Button);
        set_touch_off(0.25f);
        stopAllActions();
        // "Count_Level" is unchanged: the same level starts again with its full budget.
        runAction(eng::sequence({eng::delay(0.25f), eng::callFunc([] { Start_Play_Scene(); })}));
        return true;
    }
    if (Button_Hit(Out_Of_Move.Out_Of_Move_Coin_Button, p)) {
        GameHelper::Scale_in_out_once(Out_Of_Move.Out_Of_Move_Coin_Button);
        eng::audio().playEffect("Popup_Close.mp3");
        std::optional<int> left = outcome::spendCoins(NativeBridge::GetUserDefaultInt(store_key::Coin_Count), Out_Of_Move.Move_Price);
        if (!left) {
            Create_Free_Coin();
            return true;
        }
        NativeBridge::SetUserDefaultInt(store_key::Coin_Count, *left);
        Diamond_Effets_2();
        Grant_Moves();
        if (Out_Of_Move.Out_Of_Move_Dimmer)
            Out_Of_Move.Out_Of_Move_Dimmer->runAction(eng::sequence({eng::delay(2.1f), eng::fadeOut(0.25f)}));
        Shrink_Popup(kTagOutOfMoves, 0.35f, 2.1f);
        set_touch_off(2.6f);
        return true;
    }
    if (Button_Hit(Out_Of_Move.Out_Of_Move_Video_Button, p)) {
        Press_Button(Out_Of_Move.Out_Of_Move_Video_Button);
        Ask_Reward_Video(kTagOutOfMoves);
        return true;
    }
    return false;
}

void Play_Area_Demo::Grant_Moves() {
    // Assigned, not added: both ways on leave exactly three moves.
    Level.Total_Moves = outcome::kGrantedMoves;
    if (Hud.Move_Label) Hud.Move_Label->setString(eng::format("%d", Level.Total_Moves));
}

void Play_Area_Demo::Out_Of_Move_Video_Paid() {
    Grant_Moves();
    eng::Sprite* plus = eng::Sprite::create("PA_Move_Plus.png");
    plus->setPosition(viewPoint(320, 568));
    plus->setScale(0);
    addChild(plus, 15);
    eng::Vec2 target = plus->getPosition();
    if (Hud.Upper_Move_Panel) target = convertToNodeSpace(Hud.Upper_Move_Panel->getWorldPosition()) + eng::Vec2{-40, 0};
    plus->runAction(eng::sequence({eng::delay(0.75f), eng::easeBackInOut(eng::scaleTo(0.25f, 1)), eng::moveTo(1.0f, target),
                                   eng::callFunc([] { eng::audio().playEffect("buy_dressup_coin.mp3"); }),
                                   eng::place(Parking_Point())}));
    Shrink_Popup(kTagOutOfMoves, 0.25f);
    set_touch_off(2.55f);
}
