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

// Polls once a frame and does work only when a flag or counter asks for it, while the level-end
// test below runs on demand. A Box Eater sweep marks each block it touches as eaten through the
// opacity of the block's dummy, and on a locked level also feeds the key and chain methods. The
// level-end test counts consumed blocks by sprite opacity, lets rules::levelEnd decide, and queues
// a popup under a name that Level_End_Pending looks up.
void Play_Area_Demo::update(float dt) {
    // The flag is a one-shot request: it is cleared in the same frame, so the stored balance is
    // not read again on every frame.
    if (Check_Shop_Open) {
        if (Hud.Coin_Label) {
            Hud.Coin_Label->setString(eng::format("%d", NativeBridge::GetUserDefaultInt(store_key::Coin_Count)));
            if (outcome::labelTooWide(Hud.Coin_Label->getContentSize().width)) Hud.Coin_Label->setScale(outcome::kNarrowLabelScale);
        }
        Check_Shop_Open = false;
    }
    if (Board.Board_Ready && Level.Total_Roboat >= 1) Roboat_Pacing();
    if (Boosters.Raw_Sweep_Active && !Boosters.Raw_Box_List.empty()) Raw_Sweep_Step();
}

void Play_Area_Demo::Raw_Sweep_Step() {
    if (!Boosters.Raw_Cutter_Probe) return;
    const eng::Rect probe = Boosters.Raw_Cutter_Probe->getBoundingBox();
    const eng::Size cutter = Boosters.Raw_Cutter_Sprite ? Boosters.Raw_Cutter_Sprite->getContentSize() : eng::Size{};
    for (int b : Boosters.Raw_Box_List) {
        // Block numbers start at 1 and the arrays at 0: with 20 blocks, number 20 uses index 19
        // and number 21 is skipped.
        if (b < 1 || b > Level.Total_Box || b > kMaxObjects) continue;
        eng::ProgressBar* sprite = Board.Box_Sprite[b - 1];
        eng::Sprite* dummy = Board.Box_Dummy[b - 1];
        if (!sprite || !dummy) continue;
        if (!probe.intersectsRect(sprite->getBoundingBox())) continue;
        // The probe can overlap a block for several frames. This mark, changed below on the first
        // hit, stops later frames from restarting the fade or counting the block's key twice.
        if (dummy->getOpacity() != opacity::kUneatenDummy) continue;  // eaten already

        // The dummy leaves the board at once, but the sprite is parked only after its 0.25 s fade,
        // so the chain and key effects below can still read its place on the board.
        dummy->setPosition(Parking_Point());
        dummy->setOpacity(opacity::kEatenDummy);
        sprite->stopAllActions();
        sprite->runAction(eng::sequence({eng::fadeOut(0.25f), eng::place(Parking_Point())}));
        eng::Vec2 burst;
        if (Stage.Game_Helper && rules::sweepParticlePoint(Boosters.Raw_Side, Boosters.Raw_Cutter_Probe->getPosition(), cutter,
                                                     Level.Square_Scale, Board.Is_Flipped, &burst)) {
            const int colour = b <= static_cast<int>(Level.Box_Color.size()) ? Level.Box_Color[b - 1] : 0;
            Stage.Game_Helper->parti_main_2(burst, 0, colour, 0);
        }

        if (!Level.Is_Lock_View || Level.Box_Chain_Grid.empty()) continue;
        const int L = Level.Box_Chain_Grid[0];
        // L is used unshifted as an index into Chain_Count, so the upper bound is stricter than
        // the one for b.
        if (L < 1 || L > Level.Total_Box || L >= kMaxObjects) continue;
        if (b == L) {
            // The chained block itself is eaten: every chain breaks at once, every key goes.
            if (Stage.Game_Helper) Stage.Game_Helper->parti_main_3(Board.Box_Sprite[L - 1]->getPosition(), 0.1f, 0);
            for (int j = 1; j <= std::min(Level.Chain_Count[L], kMaxChains); ++j) Break_Chain(L, j, 0.15f);
            for (int kb : Level.Box_Key_Grid)
                if (kb >= 1 && kb <= Level.Total_Box && kb <= kMaxObjects && Board.Key_Icon_Sprite[kb - 1])
                    Board.Key_Icon_Sprite[kb - 1]->setVisible(false);
        }
        if (std::find(Level.Box_Key_Grid.begin(), Level.Box_Key_Grid.end(), b) != Level.Box_Key_Grid.end()) {
            // The running total picks the chain: if two keys were collected before, k becomes 3
            // and chain 3 breaks.
            const int k = ++Rules.Keys_Collected;
            Key_Move_Effets(b, L, 0.05f, 2);
            if (Stage.Game_Helper) Stage.Game_Helper->parti_main_3(Board.Box_Sprite[L - 1]->getPosition(), 0.25f, 0);
            Break_Chain(L, k, 0.15f);
            Unlock_If_Freed(L, k);
        }
    }
}

bool Play_Area_Demo::Level_End_Pending() const {
    return isScheduled("Check_Level_Complated") || isScheduled("Level_Complated_Popup") ||
           isScheduled("Create_Out_Of_Move_Popup");
}

// A block counts only once its opacity equals kConsumedBlock, so one still fading is not yet
// counted.
void Play_Area_Demo::Check_Level_Complated() {
    int consumed = 0;
    const int count = std::clamp(Level.Total_Box, 0, kMaxObjects);
    for (int i = 0; i < count; ++i)
        if (Board.Box_Sprite[i] && Board.Box_Sprite[i]->getOpacity() == opacity::kConsumedBlock) ++consumed;
    switch (rules::levelEnd(consumed, Level.Total_Box, Level.Total_Moves, Rules.Level_Complete_Opened)) {
    // Returning here skips set_touch_off, so a move that does not end the level adds no touch
    // pause.
    case rules::LevelEnd::Continue: return;
    case rules::LevelEnd::Complete:
        // Counted once per scene: a later test (after a Box Eater, say) never completes it again.
        Rules.Level_Complete_Opened = true;
        scheduleOnce([this] { Level_Complated_Popup(); }, 0.26f, "Level_Complated_Popup");
        break;
    case rules::LevelEnd::OutOfMoves:
        // Dropping a waiting call first leaves one popup queued, with its 0.26 s counted from the
        // latest test.
        unschedule("Create_Out_Of_Move_Popup");
        scheduleOnce([this] { Create_Out_Of_Move_Popup(); }, 0.26f, "Create_Out_Of_Move_Popup");
        break;
    }
    set_touch_off(0.25f);
}
