// The play scene's per-frame work — the coin label after the shop closes, the robots' pacing,
// the Box Eater's sweep — and the level-end test that opens the level-complete or out-of-moves
// popup once the last animation of a move has ended.
#include <algorithm>

#include "app/globals.h"
#include "app/store_keys.h"
#include "bridge/NativeBridge.h"
#include "play/Play_Area_Demo.h"
#include "play/opacity_marks.h"
#include "play/outcome_rules.h"
#include "play/rules.h"

void Play_Area_Demo::update(float dt) {
    if (Check_Shop_Open) {
        if (Coin_Label) {
            Coin_Label->setString(eng::format("%d", NativeBridge::GetUserDefaultInt(store_key::Coin_Count)));
            if (outcome::labelTooWide(Coin_Label->getContentSize().width)) Coin_Label->setScale(outcome::kNarrowLabelScale);
        }
        Check_Shop_Open = false;
    }
    if (Board_Ready && Total_Roboat >= 1) Roboat_Pacing();
    if (Raw_Sweep_Active && !Raw_Box_List.empty()) Raw_Sweep_Step();
}

void Play_Area_Demo::Raw_Sweep_Step() {
    if (!Raw_Cutter_Probe) return;
    const eng::Rect probe = Raw_Cutter_Probe->getBoundingBox();
    const eng::Size cutter = Raw_Cutter_Sprite ? Raw_Cutter_Sprite->getContentSize() : eng::Size{};
    for (int b : Raw_Box_List) {
        if (b < 1 || b > Total_Box || b > kMaxObjects) continue;
        eng::ProgressBar* sprite = Box_Sprite[b - 1];
        eng::Sprite* dummy = Box_Dummy[b - 1];
        if (!sprite || !dummy) continue;
        if (!probe.intersectsRect(sprite->getBoundingBox())) continue;
        if (dummy->getOpacity() != opacity::kUneatenDummy) continue;  // eaten already

        dummy->setPosition(Parking_Point());
        dummy->setOpacity(opacity::kEatenDummy);
        sprite->stopAllActions();
        sprite->runAction(eng::sequence({eng::fadeOut(0.25f), eng::place(Parking_Point())}));
        eng::Vec2 burst;
        if (Game_Helper && rules::sweepParticlePoint(Raw_Side, Raw_Cutter_Probe->getPosition(), cutter,
                                                     Square_Scale, Is_Flipped, &burst)) {
            const int colour = b <= static_cast<int>(Box_Color.size()) ? Box_Color[b - 1] : 0;
            Game_Helper->parti_main_2(burst, 0, colour, 0);
        }

        if (!Is_Lock_View || Box_Chain_Grid.empty()) continue;
        const int L = Box_Chain_Grid[0];
        if (L < 1 || L > Total_Box || L >= kMaxObjects) continue;
        if (b == L) {
            // The chained block itself is eaten: every chain breaks at once, every key goes.
            if (Game_Helper) Game_Helper->parti_main_3(Box_Sprite[L - 1]->getPosition(), 0.1f, 0);
            for (int j = 1; j <= std::min(Chain_Count[L], kMaxChains); ++j) Break_Chain(L, j, 0.15f);
            for (int kb : Box_Key_Grid)
                if (kb >= 1 && kb <= Total_Box && kb <= kMaxObjects && Key_Icon_Sprite[kb - 1])
                    Key_Icon_Sprite[kb - 1]->setVisible(false);
        }
        if (std::find(Box_Key_Grid.begin(), Box_Key_Grid.end(), b) != Box_Key_Grid.end()) {
            const int k = ++Keys_Collected;
            Key_Move_Effets(b, L, 0.05f, 2);
            if (Game_Helper) Game_Helper->parti_main_3(Box_Sprite[L - 1]->getPosition(), 0.25f, 0);
            Break_Chain(L, k, 0.15f);
            Unlock_If_Freed(L, k);
        }
    }
}

bool Play_Area_Demo::Level_End_Pending() const {
    return isScheduled("Check_Level_Complated") || isScheduled("Level_Complated_Popup") ||
           isScheduled("Create_Out_Of_Move_Popup");
}

void Play_Area_Demo::Check_Level_Complated() {
    int consumed = 0;
    const int count = std::clamp(Total_Box, 0, kMaxObjects);
    for (int i = 0; i < count; ++i)
        if (Box_Sprite[i] && Box_Sprite[i]->getOpacity() == opacity::kConsumedBlock) ++consumed;
    switch (rules::levelEnd(consumed, Total_Box, Total_Moves, Level_Complete_Opened)) {
    case rules::LevelEnd::Continue: return;
    case rules::LevelEnd::Complete:
        // Counted once per scene: a later test (after a Box Eater, say) never completes it again.
        Level_Complete_Opened = true;
        scheduleOnce([this] { Level_Complated_Popup(); }, 0.26f, "Level_Complated_Popup");
        break;
    case rules::LevelEnd::OutOfMoves:
        unschedule("Create_Out_Of_Move_Popup");
        scheduleOnce([this] { Create_Out_Of_Move_Popup(); }, 0.26f, "Create_Out_Of_Move_Popup");
        break;
    }
    set_touch_off(0.25f);
}
