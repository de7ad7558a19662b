// Coin flights of the play scene: twelve coins scatter and fly into a coin counter when coins
// are earned (Diamond_Effets), or from the out-of-moves counter into its pay button when they are
// spent (Diamond_Effets_2); both end by showing the stored balance on the labels.
// Depends on the play scene, the scatter rule of outcome_rules and the shared globals.
#include <span>

#include "app/globals.h"
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "bridge/NativeBridge.h"
#include "play/Play_Area_Demo.h"
#include "play/outcome_rules.h"

namespace {

// Both flights build their coins at scale 0, let posCheck or posCheck_2 move each one to a scatter
// point, save that point and pass it with start and target to flyCoin. A separate sequence on the
// scene plays the two sounds and refreshes the labels 1.6 s after the call. Nothing here changes
// the balance: the labels read the stored Coin_Count at that moment, so the new amount has to be
// stored before then. Earned coins are children of the scene, spent ones of Out_Of_Move_Layer.
constexpr const char* kCoinPicture = "Level_Screen_Effts_Coin.png";
constexpr int kCoinZ = 25;

// Coin j's two action lists: scatter after 0.5 + 0.01·j s, then fly to the target at 1 + 0.01·j s.
void flyCoin(eng::Sprite* coin, int j, eng::Vec2 start, eng::Vec2 scatter, eng::Vec2 target) {
    float sx = screenRatioX(), sy = screenRatioY();
    // The coin already sits on its scatter point, so place returns it to the start while it is at
    // scale 0. Both lists run at once and must not move the coin in the same span: coin 11
    // scatters from 0.61 to 0.71 s and flies on at 1.11 s.
    coin->runAction(eng::sequence({eng::scaleTo(0, 0), eng::place(start), eng::delay(0.5f + 0.01f * j),
                                   eng::scaleTo(0, sx, sy), eng::moveTo(0.1f, scatter)}));
    // Coin 11 lands at 1.31 s and has shrunk away at 1.41 s, before the labels change at 1.6 s.
    coin->runAction(eng::sequence({eng::delay(1.0f + 0.01f * j), eng::moveTo(0.2f, target), eng::scaleTo(0.1f, 0)}));
}

}  // namespace

void Play_Area_Demo::Diamond_Effets() {
    const float vx = viewRatioX(), vy = viewRatioY();
    const eng::Vec2 start{320 * vx, 520 * vy};
    for (int k = 0; k < kCoinFlight; ++k) {
        if (Coins.Coin_Fly_Sprite[k]) Coins.Coin_Fly_Sprite[k]->removeFromParent();
        Coins.Coin_Fly_Sprite[k] = eng::Sprite::create(kCoinPicture);
        Coins.Coin_Fly_Sprite[k]->setScale(0);
        addChild(Coins.Coin_Fly_Sprite[k], kCoinZ);
        Coins.Coin_Fly_Sprite[k]->setPosition(start);
        posCheck(k);
        Coins.Coin_Fly_Point[k] = Coins.Coin_Fly_Sprite[k]->getPosition();
    }

    // The coins land on the counter of the topmost popup that shows one, else on the top panel's.
    // The counters sit in other layers; their place is taken in this scene's own space.
    eng::Node* counter = Hud.Upper_Coin_Icon;
    if (Is_Popup_Open(kTagFreeCoins) && Free_Coin.Free_Coin_Coin_Icon)
        counter = Free_Coin.Free_Coin_Coin_Icon;
    else if (Is_Popup_Open(kTagLevelComplete) && Complete.Complete_Coin_Icon)
        counter = Complete.Complete_Coin_Icon;
    eng::Vec2 target = start;
    if (counter) target = convertToNodeSpace(counter->getWorldPosition()) + eng::Vec2{-40 * vx, 0};
    for (int j = 0; j < kCoinFlight; ++j) flyCoin(Coins.Coin_Fly_Sprite[j], j, start, Coins.Coin_Fly_Point[j], target);

    runAction(eng::sequence({eng::delay(0.3f), eng::callFunc([] { eng::audio().playEffect("Coin_Go_Effets.mp3"); }),
                             eng::delay(1.0f), eng::callFunc([] { eng::audio().playEffect("buy_dressup_coin.mp3"); }),
                             eng::delay(0.3f), eng::callFunc([this] { Refresh_Coin_Labels(); }), eng::delay(0.3f)}));
}

void Play_Area_Demo::Refresh_Coin_Labels() {
    if (Is_Popup_Open(kTagFreeCoins)) {
        Show_Coin_Balance(Free_Coin.Free_Coin_Coin_Label, false);
        Show_Coin_Balance(Hud.Coin_Label, true);
        if (Is_Popup_Open(kTagOutOfMoves)) Show_Coin_Balance(Out_Of_Move.Out_Of_Move_Coin_Label, false);
    } else if (Is_Popup_Open(kTagLevelComplete)) {
        Show_Coin_Balance(Complete.Complete_Coin_Label, true);
        Show_Coin_Balance(Hud.Coin_Label, true);
    } else {
        Show_Coin_Balance(Hud.Coin_Label, true);
    }
}

void Play_Area_Demo::Show_Coin_Balance(eng::Label* label, bool narrowWhenWide) {
    if (!label) return;
    label->setString(eng::format("%d", NativeBridge::GetUserDefaultInt(store_key::Coin_Count)));
    if (narrowWhenWide && outcome::labelTooWide(label->getContentSize().width))
        label->setScale(outcome::kNarrowLabelScale);
}

void Play_Area_Demo::posCheck(int k) {
    const float vx = viewRatioX(), vy = viewRatioY();
    std::vector<eng::Vec2> earlier;
    for (int i = 0; i < k; ++i)
        if (Coins.Coin_Fly_Sprite[i]) earlier.push_back(Coins.Coin_Fly_Sprite[i]->getPosition());
    const outcome::ScatterArea area{290 * vx, 350 * vx, 520 * vy, 540 * vy, 25 * vx, 25 * vy};
    Coins.Coin_Fly_Sprite[k]->setPosition(outcome::scatterPoint(area, earlier, [] { return eng::randomUnit(); }));
}

void Play_Area_Demo::Diamond_Effets_2() {
    if (!Is_Popup_Open(kTagOutOfMoves) || !Out_Of_Move.Out_Of_Move_Layer) return;
    const float sx = screenRatioX(), sy = screenRatioY();
    for (int tag = 0; tag < kCoinFlight; ++tag)
        while (eng::Node* old = Out_Of_Move.Out_Of_Move_Layer->getChildByTag(tag)) old->removeFromParent();

    // From the popup's own counter, which lies over the HUD's.
    eng::Vec2 start{100 * sx, 1084 * sy};
    if (Out_Of_Move.Out_Of_Move_Coin_Icon) start = Out_Of_Move.Out_Of_Move_Coin_Icon->getPosition();
    for (int k = 0; k < kCoinFlight; ++k) {
        Coins.Coin_Spend_Sprite[k] = eng::Sprite::create(kCoinPicture);
        Coins.Coin_Spend_Sprite[k]->setScale(0);
        Out_Of_Move.Out_Of_Move_Layer->addChild(Coins.Coin_Spend_Sprite[k], kCoinZ, k);
        Coins.Coin_Spend_Sprite[k]->setPosition(start);
        posCheck_2(k);
        Coins.Coin_Spend_Point[k] = Coins.Coin_Spend_Sprite[k]->getPosition();
    }
    eng::Vec2 target = start;
    if (Out_Of_Move.Out_Of_Move_Coin_Button) target = Out_Of_Move.Out_Of_Move_Coin_Button->getPosition() + eng::Vec2{-120 * sx, 10 * sy};
    for (int j = 0; j < kCoinFlight; ++j) flyCoin(Coins.Coin_Spend_Sprite[j], j, start, Coins.Coin_Spend_Point[j], target);

    runAction(eng::sequence({eng::delay(0.3f), eng::callFunc([] { eng::audio().playEffect("Coin_Go_Effets.mp3"); }),
                             eng::delay(1.0f), eng::callFunc([] { eng::audio().playEffect("buy_dressup_coin.mp3"); }),
                             eng::delay(0.3f), eng::callFunc([this] {
                                 Show_Coin_Balance(Hud.Coin_Label, false);
                                 if (Is_Popup_Open(kTagOutOfMoves)) Show_Coin_Balance(Out_Of_Move.Out_Of_Move_Coin_Label, false);
                             }),
                             eng::delay(0.3f)}));
}

void Play_Area_Demo::posCheck_2(int k) {
    const float sx = screenRatioX(), sy = screenRatioY();
    std::vector<eng::Vec2> earlier;
    for (int i = 0; i < k; ++i)
        if (Coins.Coin_Spend_Sprite[i]) earlier.push_back(Coins.Coin_Spend_Sprite[i]->getPosition());
    const outcome::ScatterArea area{80 * sx, 120 * sx, 1080 * sy, 1090 * sy, 25 * sx, 25 * sy};
    Coins.Coin_Spend_Sprite[k]->setPosition(outcome::scatterPoint(area, earlier, [] { return eng::randomUnit(); }));
}
