// Machine matching and block consumption: whether a machine accepts a block (rules::isTagSame),
// the cut through the block's bar, the machine's open/close frames, the particles, and the key
// that flies to the chained block and breaks one of its chains.
#include <algorithm>

#include "app/node_tags.h"
#include "play/Play_Area_Demo.h"
#include "play/opacity_marks.h"
#include "play/rules.h"

// Numbers are 1-based. A number out of range or a missing sprite answers false, so the sprites
// below are never null. The match itself goes by the tags and the machine's name on the sprites,
// not by the colour lists of the level.
bool Play_Area_Demo::Is_Tag_Same(int block, int machine) {
    if (block < 1 || block > Level.Total_Box || block > kMaxObjects || !Board.Box_Sprite[block - 1]) return false;
    if (machine < 1 || machine > Level.Total_Machine || machine > kMaxObjects || !Board.Machine_Sprite[machine - 1]) return false;
    const eng::Sprite* m = Board.Machine_Sprite[machine - 1];
    const bool isDouble = machine <= static_cast<int>(Level.Machine_Double.size()) && Level.Machine_Double[machine - 1];
    return rules::isTagSame(Board.Box_Sprite[block - 1]->getTag(), m->getTag(), isDouble, m->getName());
}

// Expects numbers whose sprites exist and does not test them again. The game state (key count,
// chains, parked dummy) changes at once, while the visible part runs later through timed actions,
// all measured from `plan.approach`.
void Play_Area_Demo::Consume_Box(int n, int m, int direction, float pitch) {
    eng::ProgressBar* sprite = Board.Box_Sprite[n - 1];
    eng::Sprite* dummy = Board.Box_Dummy[n - 1];
    const eng::Sprite* machine = Board.Machine_Sprite[m - 1];
    const rules::SizeParams size = rules::sizeParams(Level.Box_Is_Single[n - 1], Level.Square_Scale);

    Machine_Texture_Change(m);
    // The plan is worked out from the block's present position, so this has to come before the
    // block is moved.
    const rules::CutPlan plan = rules::planCut(machine->getPosition(), machine->getContentSize(),
                                               sprite->getPosition(), direction, pitch, size);
    if (plan.setBar) {
        sprite->setMidpoint(plan.barMidpoint);
        sprite->setBarChangeRate(plan.barRate);
    }
    const eng::Vec2 parked = Parking_Point();
    // Ends any move still running, which would otherwise pull at the position together with the
    // approach.
    sprite->stopAllActions();
    // With an approach of 0.2 s and a cut of 0.3 s, the sound plays at 0.2, the block slides on
    // while its bar empties from 100 to 0, and at 0.5 it gets the consumed opacity and is parked.
    // The opacity is set before parking.
    sprite->runAction(eng::sequence({
        eng::moveTo(plan.approach, plan.front),
        eng::callFunc([] { eng::audio().playEffect("Crushing_Sound.mp3"); }),
        eng::spawn({eng::moveTo(plan.cut, plan.beyond), eng::progressFromTo(plan.cut, 100, 0)}),
        eng::callFunc([sprite] { sprite->setOpacity(opacity::kConsumedBlock); }),
        eng::place(parked),
    }));

    const int colour = n <= static_cast<int>(Level.Box_Color.size()) ? Level.Box_Color[n - 1] : 0;
    if (Stage.Game_Helper) Stage.Game_Helper->parti_main_2(plan.particleAt, plan.approach, colour, plan.particleAngle);

    if (Level.Is_Lock_View && std::find(Level.Box_Key_Grid.begin(), Level.Box_Key_Grid.end(), n) != Level.Box_Key_Grid.end()) {
        // The empty test must stay first, because the other two read element 0.
        if (Level.Box_Chain_Grid.empty() || Level.Box_Chain_Grid[0] < 1 || Level.Box_Chain_Grid[0] > Level.Total_Box) {
            eng::log("Consume_Box: block %d carries a key but the level has no chained block", n);
        } else {
            const int L = Level.Box_Chain_Grid[0];
            if (Board.Key_Icon_Sprite[n - 1]) Board.Key_Icon_Sprite[n - 1]->setVisible(false);
            // Counted up before use, so the first key gives k = 1 and breaks the chain stored at
            // index 0.
            const int k = ++Rules.Keys_Collected;
            Key_Move_Effets(m, L, plan.approach, 1);
            if (Stage.Game_Helper) Stage.Game_Helper->parti_main_3(Board.Box_Sprite[L - 1]->getPosition(), plan.approach + 0.6f, 0);
            // Waits as long as the particles above, so both happen together: with an approach of
            // 0.2 s, at 0.8 s.
            Break_Chain(L, k, plan.approach + 0.6f);
            // Not delayed: a freed block gets its new opacity in this call, before its last chain
            // has visibly burst.
            Unlock_If_Freed(L, k);
        }
    }

    // The dummy leaves the board immediately, while the sprite is still on its way into the
    // machine.
    dummy->setPosition(Parking_Point());
    // Touches come back as soon as the block reaches the machine; the cut may still be running.
    set_touch_off(plan.approach);
    scheduleOnce([this] { Check_Level_Complated(); }, plan.levelTestDelay, "Check_Level_Complated");
}

// Chain_Sprite is indexed by the block number itself, but by k - 1 for the chain: block 7 and key
// 2 mean Chain_Sprite[7][1]. Numbers outside the table are ignored.
void Play_Area_Demo::Break_Chain(int L, int k, float wait) {
    if (L < 1 || L >= kMaxObjects || L > Level.Total_Box || k < 1 || k > kMaxChains) return;
    if (eng::Sprite* chain = Board.Chain_Sprite[L][k - 1]) {
        chain->stopAllActions();
        chain->runAction(eng::sequence({eng::delay(wait), eng::scaleTo(0.15f, 1.5f), eng::hide()}));
    }
}

void Play_Area_Demo::Unlock_If_Freed(int L, int k) {
    if (L < 1 || L >= kMaxObjects || L > Level.Total_Box) return;
    eng::ProgressBar* locked = Board.Box_Sprite[L - 1];
    // The opacity serves as the block's lock state, so it is passed to the rule and changed when
    // the rule agrees. Chain_Count is indexed by L, Box_Sprite by L - 1.
    if (locked && rules::keyFreesBlock(k, Level.Chain_Count[L], locked->getOpacity())) locked->setOpacity(opacity::kFreeBlock);
}

void Play_Area_Demo::Machine_Texture_Change(int machine) {
    if (machine < 1 || machine > Level.Total_Machine || machine > kMaxObjects) return;
    const int j = machine - 1;
    eng::Sprite* top = Board.Machine_Top_Sprite[j];
    if (!top) return;
    const int side = Machine_Side(machine);
    const bool isDouble = machine <= static_cast<int>(Level.Machine_Double.size()) && Level.Machine_Double[j];
    const int c1 = machine <= static_cast<int>(Level.Machine_Color.size()) ? Level.Machine_Color[j] : 0;
    const int c2 = machine <= static_cast<int>(Level.Machine_Color_Double.size()) ? Level.Machine_Color_Double[j] : 0;

    eng::Animation* topFrames = eng::Animation::create(0.05f);
    eng::Animation* halfFrames = eng::Animation::create(0.05f);
    if (side >= 1 && side <= 4) {
        // The open frame first, then closing down to Ani_1.
        const char* topFamily = isDouble ? "PA_MH_R_%d_Base_%d_Ani_%d.png" : "PA_MF_%d_Base_%d_Ani_%d.png";
        // Shown at once, so the machine stands open during the half second before the frames run
        // 4, 3, 2, 1. Colour 3 on side 2 of a one-colour machine gives "PA_MF_3_Base_2_Ani_4.png".
        top->setTexture(eng::format(topFamily, c1, side, 4));
        for (int f = 4; f >= 1; --f) topFrames->addFrame(eng::format(topFamily, c1, side, f));
        if (isDouble) {
            for (int f = 4; f >= 1; --f) halfFrames->addFrame(eng::format("PA_MH_L_%d_Base_%d_Ani_%d.png", c2, side, f));
        }
    }
    if (isDouble && Board.Machine_Anim_Sprite[j]) {
        // The cast gives null when there is no such child or it is not a sprite, and the second
        // half is then skipped.
        if (auto* half = dynamic_cast<eng::Sprite*>(Board.Machine_Anim_Sprite[j]->getChildByTag(kTagSecondOverlay))) {
            if (side >= 1 && side <= 4) half->setTexture(eng::format("PA_MH_L_%d_Base_%d_Ani_%d.png", c2, side, 4));
            half->stopAllActions();
            half->runAction(eng::sequence({eng::delay(0.5f), eng::animate(halfFrames)}));
        }
    }
    // Drops a closing still running from an earlier block. The delay equals that of the second
    // half, so both halves close in step.
    top->stopAllActions();
    top->runAction(eng::sequence({eng::delay(0.5f), eng::animate(topFrames)}));
}
