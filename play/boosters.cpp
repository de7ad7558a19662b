// The two boosters (Jelly Bomb: destroy one block; Box Eater: a cutter clears a row or column),
// their buttons, the level-6 and level-10 tutorials that teach them, and the level-1 hand.
// Depends on the play scene, outcome_rules, NativeBridge and the effects helper; the Box Eater's
// sweep itself is a step of the frame update.
#include <algorithm>

#include "app/globals.h"
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "bridge/NativeBridge.h"
#include "play/Play_Area_Demo.h"
#include "screens/banner_strip.h"
#include "play/outcome_rules.h"
#include "play/rules.h"
#include "play/opacity_marks.h"

namespace {

// The point must be in the same coordinates as the node's bounding box, which is why Booster_Touch
// tests the booster buttons with a Board_Layer point and the settings button with an Upper_Panel
// point. A null node counts as not hit.
bool contains(eng::Node* node, eng::Vec2 p) { return node && node->getBoundingBox().containsPoint(p); }

// Removes a tutorial node and forgets it, so that a later "exists" test is false.
void removeNode(eng::Sprite*& node) {
    if (!node) return;
    node->setVisible(false);
    node->removeFromParent();
    node = nullptr;
}

// Frames played forwards then backwards, `times` times.
eng::Action* pingPong(eng::Animation* animation, unsigned times) {
    return eng::repeat(eng::sequence({eng::animate(animation), eng::animateReverse(animation)}), times);
}
}  // namespace

// --- touches with no popup open ------------------------------------------------------------------

void Play_Area_Demo::Booster_Touch(eng::Vec2 world) {
    // The tests below run in order of priority, and each branch that claims the touch returns:
    // tutorial focus, settings, booster buttons, the machine choice of the Box Eater, and last the
    // picking of a block.
    if (!Stage.Board_Layer) return;
    const eng::Vec2 p = Stage.Board_Layer->convertToNodeSpace(world);
    // A tutorial lets only its own booster button answer.
    if (Hints.Bomb_Tutorial_Focus && Hints.Bomb_Tutorial_Focus->isVisible()) {
        if (contains(Boosters.Booster_Button[0], p)) Tutorial_Purchase(0);
        return;
    }
    if (Hints.Eater_Tutorial_Focus && Hints.Eater_Tutorial_Focus->isVisible()) {
        if (contains(Boosters.Booster_Button[1], p)) Tutorial_Purchase(1);
        return;
    }
    if (Hud.Upper_Setting_Button && Hud.Upper_Panel && contains(Hud.Upper_Setting_Button, Hud.Upper_Panel->convertToNodeSpace(world))) {
        if ((Hints.Bomb_Tutorial_Dimmer && Hints.Bomb_Tutorial_Dimmer->isVisible()) ||
            (Hints.Eater_Tutorial_Dimmer && Hints.Eater_Tutorial_Dimmer->isVisible()))
            return;
        // Settings opened while a level end is on its way would sit under the end popup.
        if (Level_End_Pending()) return;
        GameHelper::Scale_in_out_once(Hud.Upper_Setting_Button);
        Setting_Panel();
        return;
    }
    // The opacity of the first popup serves as the armed flag for both boosters. Display_Popup_In
    // sets it and Display_Popup_Out clears it, so while either booster is armed the buttons do not
    // answer and a second price cannot be charged.
    const bool idle = Boosters.Booster_Info_Popup[0] && Boosters.Booster_Info_Popup[0]->getOpacity() != opacity::kArmedBooster;
    for (int k = 0; k < 2; ++k) {
        // A button with an action still running is skipped, which is how the one-second delay set
        // in Booster_Button_Rule blocks repeated taps.
        if (idle && contains(Boosters.Booster_Button[k], p) && !Boosters.Booster_Button[k]->isRunningActions()) {
            Booster_Button_Rule(k);
            return;
        }
    }
    if (Boosters.Box_Eater_Mode) {
        for (int m = 1; m <= Level.Total_Machine; ++m) {
            if (!contains(Board.Machine_Sprite[m - 1], p)) continue;
            // The pulse has to stop before Create_Raw_Hint resets the machine scales and starts
            // the cutter, or its next round would scale the machines again during the sweep.
            unschedule("Machine_Scale_Effetcs");
            Create_Raw_Hint(m);
            removeNode(Hints.Eater_Tutorial_Dimmer);
            break;
        }
        return;  // blocks are not pickable while the Box Eater waits for a machine
    }
    Pick_Box(p);
}

void Play_Area_Demo::Booster_Button_Rule(int k) {
    eng::Sprite* button = Boosters.Booster_Button[k];
    Press_Button(button);
    const bool locked = button->getOpacity() == opacity::kLockedBooster;
    // The outcome is decided from the lock mark, the stored coins and the price. Nothing is paid
    // here; Arm_Booster takes the coins.
    switch (outcome::boosterPress(locked, NativeBridge::GetUserDefaultInt(store_key::Coin_Count), Boosters.Booster_Price[k])) {
    case outcome::BoosterPress::Locked: {
        const float sy = screenRatioY();
        eng::Label* label = Make_Label(outcome::boosterLockedText(k), 29);
        label->setPosition(button->getPosition() + eng::Vec2{0, 75 * sy});
        label->setScale(0);
        Stage.Board_Layer->addChild(label, 10);
        label->runAction(eng::sequence({eng::delay(0.1f), eng::easeBackInOut(eng::scaleTo(0.15f, 1)), eng::delay(0.25f),
                                        eng::moveBy(0.35f, {0, 65 * sy}), eng::delay(0.25f),
                                        eng::easeBackInOut(eng::scaleTo(0.15f, 0))}));
        // A plain delay on the button keeps further taps off it for a second.
        button->stopAllActions();
        button->runAction(eng::delay(1.0f));
        break;
    }
    case outcome::BoosterPress::TooFewCoins: Create_Free_Coin(); break;
    case outcome::BoosterPress::Arm: Arm_Booster(k); break;
    }
}

void Play_Area_Demo::Arm_Booster(int k) {
    // The price is paid on arming, before a block or machine has been chosen. An empty result
    // leaves coins, mode and popups untouched.
    std::optional<int> left = outcome::spendCoins(NativeBridge::GetUserDefaultInt(store_key::Coin_Count), Boosters.Booster_Price[k]);
    if (!left) return;
    if (k == 0) {
        eng::audio().playEffect("Hint_Use_Sound.mp3");
        NativeBridge::SetUserDefaultInt(store_key::Coin_Count, *left);
        Show_Coin_Balance(Hud.Coin_Label, false);
        Boosters.Jelly_Bomb_Mode = true;
        // Popup numbers start at 1 while booster indexes start at 0, so booster 0 opens popup 1.
        Display_Popup_In(1);
        if (Hints.Bomb_Tutorial_Dimmer) Hints.Bomb_Tutorial_Dimmer->setVisible(true);
    } else {
        NativeBridge::SetUserDefaultInt(store_key::Coin_Count, *left);
        Show_Coin_Balance(Hud.Coin_Label, false);
        eng::audio().playEffect("hint1.mp3");
        Boosters.Box_Eater_Mode = true;
        Display_Popup_In(2);
        if (Hints.Eater_Tutorial_Dimmer) Hints.Eater_Tutorial_Dimmer->setVisible(true);
        // The machines pulse one after another while the Box Eater waits for a machine tap.
        unschedule("Machine_Scale_Effetcs");
        // The interval grows with the number of machines, so that a longer row gets a longer
        // round: 8 machines give 0.88 seconds.
        schedule([this] { Machine_Scale_Effetcs(); }, static_cast<float>(Level.Total_Machine) * 0.11f, 9999, 0.05f,
                 "Machine_Scale_Effetcs");
    }
}

void Play_Area_Demo::Tutorial_Purchase(int k) {
    Press_Button(Boosters.Booster_Button[k]);
    if (k == 0) {
        // Removing the focus also lifts the restriction in Booster_Touch, which checks this
        // pointer before anything else.
        removeNode(Hints.Bomb_Tutorial_Focus);
        Hints.Bomb_Tutorial_Ring = nullptr;  // went with its focus
    } else {
        removeNode(Hints.Eater_Tutorial_Focus);
        Hints.Eater_Tutorial_Ring = nullptr;
    }
    if (Stage.Game_Helper) Stage.Game_Helper->hide_hint();
    // The focus is gone whether or not the coins suffice; with too few, the booster simply stays
    // unarmed and the button follows the normal rule from then on.
    if (NativeBridge::GetUserDefaultInt(store_key::Coin_Count) >= Boosters.Booster_Price[k]) Arm_Booster(k);
}

void Play_Area_Demo::Display_Popup_In(int k) {
    // k is 1 or 2 here. Both popups must exist, because the first carries the armed mark even when
    // the second is the one shown.
    if (!Boosters.Booster_Info_Popup[0] || !Boosters.Booster_Info_Popup[1] || k < 1 || k > 2) return;
    Boosters.Booster_Info_Popup[0]->setOpacity(opacity::kArmedBooster);
    for (eng::Sprite* bubble : Boosters.Booster_Info_Popup) {
        // Running actions are stopped and the scale reset first, so a shrink left over from
        // Display_Popup_Out cannot pull against the new growth.
        bubble->stopAllActions();
        bubble->setScale(0);
    }
    Boosters.Booster_Info_Popup[k - 1]->runAction(eng::easeBackInOut(eng::scaleTo(0.25f, 1)));
}

void Play_Area_Demo::Display_Popup_Out() {
    if (!Boosters.Booster_Info_Popup[0] || !Boosters.Booster_Info_Popup[1]) return;
    // The idle mark returns at once, not when the shrink ends 0.25 seconds later.
    Boosters.Booster_Info_Popup[0]->setOpacity(opacity::kIdleBooster);
    for (eng::Sprite* bubble : Boosters.Booster_Info_Popup) {
        bubble->stopAllActions();
        bubble->runAction(eng::easeBackInOut(eng::scaleTo(0.25f, 0)));
    }
}

// --- Jelly Bomb ----------------------------------------------------------------------------------------

void Play_Area_Demo::Create_Bomb_Hint(int n) {
    // n counts from 1 while the sprite arrays count from 0. A bad number returns before any
    // change, so the bomb stays armed for another choice.
    if (n < 1 || n > Level.Total_Box || !Board.Box_Sprite[n - 1]) return;
    const float sy = screenRatioY();
    Display_Popup_Out();
    eng::ProgressBar* block = Board.Box_Sprite[n - 1];
    const eng::Vec2 onBoard = Stage.Board_Layer->convertToNodeSpace(block->getWorldPosition());

    eng::Sprite* bomb = eng::Sprite::create("PA_Hint_Bomb.png");
    bomb->setPosition(Boosters.Booster_Button[0]->getPosition() + eng::Vec2{0, 20 * sy});
    bomb->setScale(0);
    Stage.Board_Layer->addChild(bomb, 10);
    // The bomb lands after 0.5 + 0.5 + 0.7 = 1.7 seconds. The delays of the block's fade, the
    // particles and the key flight below repeat that 1.7, so they must change together with this
    // sequence.
    bomb->runAction(eng::sequence({eng::easeBackOut(eng::scaleTo(0.5f, 0.2f)), eng::delay(0.5f), eng::moveTo(0.7f, onBoard),
                                   eng::callFunc([] { eng::audio().playEffect("Bomb_Sound.mp3"); }), eng::hide(),
                                   eng::place(Parking_Point())}));
    // This runs alongside the flight: it waits until the move starts at 1.0, grows the bomb to 0.4
    // halfway and shrinks it to nothing exactly on landing at 1.7.
    bomb->runAction(eng::sequence({eng::delay(1.0f), eng::scaleTo(0.35f, 0.4f), eng::scaleTo(0.35f, 0)}));

    // A locked view needs 0.35 seconds more, which is added to the chain effects, the touch lock
    // and the level check alike.
    const float extra = Level.Is_Lock_View ? 0.35f : 0.0f;
    // The fade ends at 1.95 seconds and the block is then parked, ahead of the level check at 2.5
    // at the earliest.
    block->runAction(eng::sequence({eng::delay(1.7f), eng::fadeOut(0.25f), eng::place(Parking_Point())}));
    if (Board.Box_Dummy[n - 1]) Board.Box_Dummy[n - 1]->setPosition(Parking_Point());  // later slides pass at once
    const int colour = static_cast<size_t>(n - 1) < Level.Box_Color.size() ? Level.Box_Color[n - 1] : 1;
    if (Stage.Game_Helper) Stage.Game_Helper->parti_main_2(block->getPosition(), 1.7f, colour, 0);

    const bool carriesKey = std::find(Level.Box_Key_Grid.begin(), Level.Box_Key_Grid.end(), n) != Level.Box_Key_Grid.end();
    if (carriesKey && !Level.Box_Chain_Grid.empty()) {
        // Only the first entry of the chained list receives keys, so all keys of a level count
        // towards that one block.
        const int chained = Level.Box_Chain_Grid.front();
        Key_Move_Effets(n, chained, 1.7f, 2);
        ++Rules.Keys_Collected;
        if (chained >= 1 && chained <= Level.Total_Box && Board.Box_Sprite[chained - 1]) {
            eng::ProgressBar* lockedBlock = Board.Box_Sprite[chained - 1];
            if (Stage.Game_Helper) Stage.Game_Helper->parti_main_3(lockedBlock->getPosition(), extra + 2.1f, 0);
            // Keys_Collected has already been raised, so the new key removes chain Keys_Collected
            // - 1. The first index of Chain_Sprite is the block number itself, unlike Box_Sprite:
            // the second key for block 5 hides Chain_Sprite[5][1]. The bounds keep both indexes
            // inside the array.
            if (Rules.Keys_Collected >= 1 && Rules.Keys_Collected <= kMaxChains && chained < kMaxObjects) {
                if (eng::Sprite* chain = Board.Chain_Sprite[chained][Rules.Keys_Collected - 1])
                    chain->runAction(eng::sequence({eng::delay(extra + 2.0f), eng::scaleTo(0.15f, 1.5f), eng::hide()}));
            }
            // Opacity doubles as the lock state of a block. It changes now, while the chain still
            // takes until extra + 2.15 to vanish; the touch lock of extra + 2.5 covers that gap.
            if (chained < kMaxObjects && rules::keyFreesBlock(Rules.Keys_Collected, Level.Chain_Count[chained], lockedBlock->getOpacity()))
                lockedBlock->setOpacity(opacity::kFreeBlock);
        }
    }
    set_touch_off(extra + 2.5f);
    // A check still pending from an earlier move would fire in the middle of the explosion, so it
    // is replaced by one that runs after the block has been parked.
    unschedule("Check_Level_Complated");
    scheduleOnce([this] { Check_Level_Complated(); }, extra + 2.5f, "Check_Level_Complated");
    Boosters.Jelly_Bomb_Mode = false;

    // The level-6 tutorial ends with its first bomb.
    if (Hints.Bomb_Tutorial_Dimmer) {
        removeNode(Hints.Bomb_Tutorial_Dimmer);
        if (Level.Machine_Split_Count.size() >= 3) {
            // The split counts are used as running totals: with 2, 4, 6 this loop raises machines
            // 5 and 6, those after the second total up to the third.
            for (int m = Level.Machine_Split_Count[1] + 1; m <= Level.Machine_Split_Count[2] && m <= Level.Total_Machine; ++m) {
                if (Board.Machine_Sprite[m - 1]) Board.Machine_Sprite[m - 1]->setLocalZOrder(3);
                if (Board.Machine_Anim_Sprite[m - 1]) Board.Machine_Anim_Sprite[m - 1]->setLocalZOrder(3);
            }
        }
    }
}

// --- Box Eater -------------------------------------------------------------------------------------------

void Play_Area_Demo::Create_Raw_Hint(int m) {
    if (m < 1 || m > Level.Total_Machine) return;
    Display_Popup_Out();
    for (int j = 1; j <= Level.Total_Machine; ++j) {
        const int side = Machine_Side(j);
        // Each machine gets its own random frame time between 0.07 and 0.15 seconds, so they do
        // not turn in step.
        eng::Animation* animation = eng::Animation::create(0.07f + 0.08f * eng::randomUnit());
        // A side outside 1 to 4 leaves the animation without frames, and the check further down
        // then skips running it.
        if (side >= 1 && side <= 4)
            for (int f = 1; f <= 6; ++f) animation->addFrame(eng::format("PA_MF_Ani_%d_%d.png", side, f));
        // The array owns one reference per machine: the new animation is retained before it is
        // stored, and the reference to the one it replaces is given back.
        animation->retain();
        if (Board.Machine_Animation[j - 1]) Board.Machine_Animation[j - 1]->release();
        Board.Machine_Animation[j - 1] = animation;
        if (Board.Machine_Sprite[j - 1]) {
            // Stopping the pulse can leave a machine at any size in between, so the scale is put
            // back to Square_Scale explicitly.
            Board.Machine_Sprite[j - 1]->stopAllActions();
            Board.Machine_Sprite[j - 1]->setScale(Level.Square_Scale);
        }
        if (Board.Machine_Anim_Sprite[j - 1]) {
            Board.Machine_Anim_Sprite[j - 1]->stopAllActions();
            Board.Machine_Anim_Sprite[j - 1]->setScale(Level.Square_Scale);
            if (!animation->getFrames().empty()) Board.Machine_Anim_Sprite[j - 1]->runAction(pingPong(animation, 9999));
        }
    }
    // The cutter and probe of an earlier use are removed here; both pointers are replaced further
    // down.
    if (Boosters.Raw_Cutter_Sprite) Boosters.Raw_Cutter_Sprite->removeFromParent();
    if (Boosters.Raw_Cutter_Probe) Boosters.Raw_Cutter_Probe->removeFromParent();
    Boosters.Raw_Side = Machine_Side(m);

    Boosters.Raw_Cutter_Sprite = eng::Sprite::create(eng::format("PA_Raw_Machine_Front_%d.png", Boosters.Raw_Side));
    Boosters.Raw_Cutter_Sprite->setPosition(Machine_Point[m]);
    Boosters.Raw_Cutter_Sprite->setScale(0);
    Stage.Board_Layer->addChild(Boosters.Raw_Cutter_Sprite, 6);
    const eng::Size size = Boosters.Raw_Cutter_Sprite->getContentSize();
    const eng::Vec2 centre{size.width * 0.5f, size.height * 0.5f};
    eng::Sprite* back = eng::Sprite::create(eng::format("PA_Raw_Machine_Back_%d.png", Boosters.Raw_Side));
    back->setPosition(centre);
    Boosters.Raw_Cutter_Sprite->addChild(back, -1);
    eng::Sprite* blades = eng::Sprite::create(eng::format("PA_Raw_Machine_Ani_%d_1.png", Boosters.Raw_Side));
    blades->setPosition(centre);
    // On sides 2 and 4 the blades are drawn behind the front picture, on 1 and 3 above it. The
    // back shares depth -1 but was added earlier, so it stays behind the blades.
    Boosters.Raw_Cutter_Sprite->addChild(blades, (Boosters.Raw_Side == 2 || Boosters.Raw_Side == 4) ? -1 : 0);
    eng::Animation* spin = eng::Animation::create(0.1f);
    for (int f = 1; f <= 3; ++f) spin->addFrame(eng::format("PA_Raw_Machine_Ani_%d_%d.png", Boosters.Raw_Side, f));
    blades->runAction(eng::repeat(eng::animate(spin), 99999));

    const int side = Boosters.Raw_Side;
    // The callback runs only after the cutter has grown for 0.25 seconds, long after this method
    // has returned, so side and m are captured by value. The lists are filled before
    // Raw_Sweep_Active is raised, so the sweep never starts with those of an earlier run.
    auto sweep = eng::callFunc([this, side, m] {
        Check_InterSect_Raw_Hint(side, m);
        Boosters.Raw_Sweep_Active = true;
    });
    Boosters.Raw_Cutter_Sprite->runAction(eng::sequence({eng::easeBackInOut(eng::scaleTo(0.25f, Level.Square_Scale)), sweep}));

    const bool across = Boosters.Raw_Side == 1 || Boosters.Raw_Side == 3;
    // The probe's shape follows the side of the cutter. It stays invisible because only its
    // bounding box is used, first to find the path and then to travel with the cutter.
    Boosters.Raw_Cutter_Probe = eng::Sprite::create(across ? "PA_Dummy_1.png" : "PA_Dummy_2.png");
    Boosters.Raw_Cutter_Probe->setPosition(Machine_Point[m]);
    Boosters.Raw_Cutter_Probe->setVisible(false);
    Stage.Board_Layer->addChild(Boosters.Raw_Cutter_Probe, 10);

    // The cutter takes the machine's place.
    if (Board.Machine_Sprite[m - 1]) Board.Machine_Sprite[m - 1]->runAction(eng::easeBackOut(eng::scaleTo(0.25f, 0)));
    if (Board.Machine_Anim_Sprite[m - 1]) Board.Machine_Anim_Sprite[m - 1]->runAction(eng::easeBackOut(eng::scaleTo(0.25f, 0)));
    // Clearing the mode lets later touches reach Pick_Box again.
    Boosters.Box_Eater_Mode = false;
}

void Play_Area_Demo::Check_InterSect_Raw_Hint(int side, int m) {
    if (!Boosters.Raw_Cutter_Probe || !Boosters.Raw_Cutter_Sprite) return;
    Boosters.Raw_Square_List.clear();
    Boosters.Raw_Box_List.clear();
    std::vector<int> crossed;
    // The step is one Box_Diff in screen units, pointing in the direction eaterStep gives for this
    // side and for a flipped board.
    const eng::Vec2 step = outcome::eaterStep(side, Board.Is_Flipped, Level.Box_Diff * screenRatioX(), Level.Box_Diff * screenRatioY());
    eng::Vec2 at = Machine_Point[m];
    // The path is walked in 14 steps, the first already one step away from the machine: a step of
    // 60 tests distances 60 to 840.
    for (int i = 0; i < 14; ++i) {
        at += step;
        Boosters.Raw_Cutter_Probe->setPosition(at);
        const eng::Rect probe = Boosters.Raw_Cutter_Probe->getBoundingBox();
        // A block longer than one step is hit several times, so the raw list may read 4, 4, 7.
        // firstOccurrences reduces that to 4, 7 and keeps the order in which the cutter meets
        // them.
        for (int b = 1; b <= Level.Total_Box; ++b)
            if (Board.Box_Sprite[b - 1] && Board.Box_Sprite[b - 1]->getBoundingBox().intersectsRect(probe)) crossed.push_back(b);
        for (int s = 1; s <= Level.Total_Square; ++s)
            if (Board.Square_Sprite[s - 1] && Board.Square_Sprite[s - 1]->getBoundingBox().intersectsRect(probe))
                Boosters.Raw_Square_List.push_back(s);
    }
    Boosters.Raw_Box_List = outcome::firstOccurrences(crossed);
    Boosters.Machine_Sound_Id = eng::audio().playEffect("Machine_Sound.mp3");
    // The search left the probe 14 steps out; it must be back at the cutter before the real sweep
    // begins.
    Boosters.Raw_Cutter_Probe->setPosition(Boosters.Raw_Cutter_Sprite->getPosition());

    // A path that crosses no square leaves the cutter at its machine; the run ends as usual.
    const eng::Vec2 home = Machine_Point[m];
    // Squares are collected in path order, so the last one is the farthest and marks the turning
    // point.
    const eng::Vec2 far = Boosters.Raw_Square_List.empty() ? home : Square_Point[Boosters.Raw_Square_List.back()];
    // The cutter is home after 2.5 + 0.5 + 0.5 = 3.5 seconds, where its sound stops and it shrinks
    // until 3.75. The machine grows back from 3.5 and its animated front from 3.62 to 3.87, just
    // inside the touch lock of 3.9. The level check follows at 4.15. Changing one duration means
    // changing the rest.
    Boosters.Raw_Cutter_Sprite->runAction(
        eng::sequence({eng::moveTo(2.5f, far), eng::delay(0.5f), eng::moveTo(0.5f, home),
                       eng::callFunc([this] { eng::audio().stopEffect(Boosters.Machine_Sound_Id); }),
                       eng::easeBackInOut(eng::scaleTo(0.25f, 0))}));
    // The probe makes the same 2.5-second move as the cutter and so stays level with it on the way
    // out. The flag drops at the far end, so the way back is not part of the sweep, and the probe
    // is parked.
    Boosters.Raw_Cutter_Probe->runAction(eng::sequence(
        {eng::moveTo(2.5f, far), eng::callFunc([this] { Boosters.Raw_Sweep_Active = false; }), eng::place(Parking_Point())}));
    if (Board.Machine_Sprite[m - 1])
        Board.Machine_Sprite[m - 1]->runAction(
            eng::sequence({eng::delay(3.5f), eng::easeBackOut(eng::scaleTo(0.25f, Level.Square_Scale))}));
    if (Board.Machine_Anim_Sprite[m - 1])
        Board.Machine_Anim_Sprite[m - 1]->runAction(
            eng::sequence({eng::delay(3.62f), eng::easeBackOut(eng::scaleTo(0.25f, Level.Square_Scale))}));
    set_touch_off(3.9f);
    unschedule("Check_Level_Complated");
    scheduleOnce([this] { Check_Level_Complated(); }, 4.15f, "Check_Level_Complated");
}

// --- tutorials of levels 6 and 10 --------------------------------------------------------------------------

void Play_Area_Demo::Build_Booster_Tutorial(int k) {
    const float sx = screenRatioX(), sy = screenRatioY();
    const float buttonX = k == 0 ? 176.0f : 471.0f;
    eng::Sprite* dimmer = eng::Sprite::create("Bg_Transparent.png");
    dimmer->setScale(2);
    dimmer->setPosition(320 * sx, 568 * sy);
    // The dimmer stays hidden until Arm_Booster shows it; before that only the focus and the
    // blinking hint are seen.
    dimmer->setVisible(false);
    Stage.Board_Layer->addChild(dimmer, k == 0 ? 1 : 3, k == 0 ? kTagBombDimmer : kTagEaterDimmer);

    if (Stage.Game_Helper) Stage.Game_Helper->Blink_Hint(0.5f, buttonX * sx + 25, 187 * sy - 0.37f * GameLayerPositionY, -90);

    eng::Sprite* focus = eng::Sprite::create("PA_Hint_Bg.png");
    // The vertical offset uses the same 0.37 share of GameLayerPositionY as the blinking hint
    // above, so the two shift together.
    focus->setPosition(buttonX * sx, 162 * sy - 0.37f * GameLayerPositionY);
    // The glow lies behind the button it teaches (the buttons come later at the same depth), so
    // the bomb or saw and its price stay clear; the ring is drawn above everything, the banner
    // strip included, which it would otherwise be cut by on short screens. While the focus
    // shows, nothing but its button answers, so no popup can open under the ring.
    Stage.Board_Layer->addChild(focus, 0, k == 0 ? kTagBombFocus : kTagEaterFocus);
    eng::Sprite* ring = eng::Sprite::create("PA_Hint_Round_Ani_1.png");
    ring->setPosition(focus->getContentSize().width * 0.5f, focus->getContentSize().height * 0.5f);
    ring->setGlobalZOrder(kBannerStripGlobalZ + 1);
    focus->addChild(ring);
    eng::Animation* frames = eng::Animation::create(0.15f);
    for (int f = 1; f <= 6; ++f) frames->addFrame(eng::format("PA_Hint_Round_Ani_%d.png", f));
    ring->runAction(pingPong(frames, 9999));

    (k == 0 ? Hints.Bomb_Tutorial_Dimmer : Hints.Eater_Tutorial_Dimmer) = dimmer;
    (k == 0 ? Hints.Bomb_Tutorial_Focus : Hints.Eater_Tutorial_Focus) = focus;
    (k == 0 ? Hints.Bomb_Tutorial_Ring : Hints.Eater_Tutorial_Ring) = ring;
}

void Play_Area_Demo::Hint_Jelly_Bomb() { Build_Booster_Tutorial(0); }
void Play_Area_Demo::Hint_Eatter() { Build_Booster_Tutorial(1); }

// --- level-1 hand ----------------------------------------------------------------------------------------------

void Play_Area_Demo::Point_Hand(int from, int to) {
    // The hand must exist already. The old loop is stopped first, because two running loops would
    // pull the hand between different squares.
    Hints.Hint_Hand->stopAllActions();
    Hints.Hint_Hand->setPosition(Square_Point[from]);
    Hints.Hint_Hand->setVisible(true);
    // One round takes 1.25 seconds: half a second of movement and a rest of 0.75, then a jump back
    // to the start.
    Hints.Hint_Hand->runAction(eng::repeat(eng::sequence({eng::moveTo(0.5f, Square_Point[to]), eng::delay(0.75f),
                                                          eng::place(Square_Point[from])}),
                                           9999));
}

void Play_Area_Demo::Create_Hint() {
    // An existing hand is kept, so repeated calls neither add a second one nor restart the steps.
    if (Hints.Hint_Hand || !Stage.Board_Layer) return;
    Hints.Hint_Hand = eng::Sprite::create("hand_indication_2.png");
    Hints.Hint_Hand->setAnchorPoint({0, 1});
    Stage.Board_Layer->addChild(Hints.Hint_Hand, 10);
    // A swipe made before the hand existed has moved the steps on already.
    if (Hints.Hint_State == 0) {
        Point_Hand(3, 4);
    } else if (Hints.Hint_State == 1) {
        // The opacity records which step the hand is showing; Hint_Pos_Method reads it to decide
        // what the next swipe does.
        Hints.Hint_Hand->setOpacity(opacity::kHandSecondStep);
        Point_Hand(1, 3);
    } else {
        Hints.Hint_Hand->setPosition(Square_Point[3]);
        Hints.Hint_Hand->setVisible(false);
    }
}

void Play_Area_Demo::Hint_Pos_Method() {
    if (NativeBridge::GetUserDefaultInt(store_key::Display_Level) != 1) return;
    if (!Hints.Hint_Hand) {
        // Swipes made before the hand appears are only counted, up to 2: one makes Create_Hint
        // begin at the second step, two make it create the hand hidden.
        if (Hints.Hint_State < 2) ++Hints.Hint_State;  // Create_Hint shows the step when it runs
        return;
    }
    // The first swipe moves the hand from squares 3 to 4 over to squares 1 to 3; the next one
    // finds the other opacity and hides it.
    if (Hints.Hint_Hand->getOpacity() == opacity::kHandFirstStep) {
        Hints.Hint_State = 1;
        Hints.Hint_Hand->setOpacity(opacity::kHandSecondStep);
        Point_Hand(1, 3);
    } else {
        Hints.Hint_State = 2;
        Hints.Hint_Hand->stopAllActions();
        Hints.Hint_Hand->setVisible(false);
    }
}
