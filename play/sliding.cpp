// Block selection and sliding: the pick at touch-down, the swipe on touch-move, and the swipe's
// resolution by the collision dummy's scan (rules::scanSlide). Block and wall stops animate here;
// consumptions go to machines.cpp and robot bumps to robots.cpp.
#include <algorithm>

#include "app/globals.h"
#include "app/node_tags.h"
#include "app/store_keys.h"
#include "bridge/NativeBridge.h"
#include "play/Play_Area_Demo.h"
#include "play/outcome_rules.h"
#include "play/rules.h"

namespace {

bool onGuidedLevel() { return NativeBridge::GetUserDefaultInt(store_key::Display_Level) == 1; }

// The shop panel lies over the play scene as a child of the scene or of this layer.
bool shopOpen(const eng::Node* layer) {
    if (layer->getChildByTag(kTagShopPanel)) return true;
    const eng::Node* scene = layer->getParent();
    return scene && scene->getChildByTag(kTagShopPanel);
}

}  // namespace

void Play_Area_Demo::Update_Move_Label() {
    if (Hud.Move_Label) Hud.Move_Label->setString(eng::format("%d", Level.Total_Moves));
}

void Play_Area_Demo::Pick_Box(eng::Vec2 boardPoint) {
    rules::PickCandidate blocks[kMaxObjects];
    const int count = std::clamp(Level.Total_Box, 0, kMaxObjects);
    for (int i = 0; i < count; ++i) {
        const eng::ProgressBar* s = Board.Box_Sprite[i];
        if (!s) continue;  // opacity 0: never picked
        blocks[i] = {s->getBoundingBox(), s->getOpacity(), s->isRunningActions()};
    }
    const int n = rules::pickBlock(blocks, count, boardPoint);
    if (n == 0) {
        // A touch that hits no block drops any selection a lost touch-up left behind.
        Rules.Selected_Box = 0;
        return;
    }
    GameHelper::Tap_sound();
    if (onGuidedLevel()) {
        if (n != rules::guidedBlock(Hints.Hint_State)) {
            Rules.Selected_Box = 0;
            return;
        }
        Rules.Selected_Box = n;
    } else if (Boosters.Jelly_Bomb_Mode) {
        Rules.Selected_Box = 0;
        Create_Bomb_Hint(n);
        return;
    } else {
        Rules.Selected_Box = n;
    }
    Rules.Touch_Start = boardPoint;
    Board.Box_Sprite[n - 1]->setLocalZOrder(2);
}

void Play_Area_Demo::onTouchesMoved(const std::vector<eng::Touch>& touches) {
    if (touches.empty() || !Stage.Board_Layer) return;
    const eng::Vec2 p = Stage.Board_Layer->convertToNodeSpace(touches.front().getLocation());
    if (shopOpen(this)) return;
    const int n = Rules.Selected_Box;
    if (n < 1 || n > Level.Total_Box || n > kMaxObjects || n > static_cast<int>(Level.Box_Up_Down.size())) return;
    const int d = rules::swipeDirection(Level.Box_Up_Down[n - 1], Rules.Touch_Start, p);
    if (d == rules::kNoDirection) return;
    Rules.Swipe_Direction = d;
    Check_InterSect(n);
    Rules.Selected_Box = 0;
}

void Play_Area_Demo::onTouchesEnded(const std::vector<eng::Touch>& touches) {
    if ((Stage.Background_Sprite && Stage.Background_Sprite->isRunningActions()) || shopOpen(this)) return;
    const int n = Rules.Selected_Box;
    if (n >= 1 && n <= Level.Total_Box && n <= kMaxObjects && Board.Box_Sprite[n - 1]) Board.Box_Sprite[n - 1]->setLocalZOrder(2);
    Rules.Selected_Box = 0;
}

float Play_Area_Demo::Check_Box_Difference(int hit, int moving, int axis) {
    auto code = [](const std::vector<int>& list, int n) {
        return n >= 1 && n <= static_cast<int>(list.size()) ? list[n - 1] : 0;
    };
    return rules::boxDifference(code(Level.Box_Is_Single, hit), code(Level.Box_Up_Down, hit),
                                code(Level.Box_Is_Single, moving), axis);
}

void Play_Area_Demo::Check_InterSect(int block) {
    const int n = block;
    if (n < 1 || n > Level.Total_Box || n > kMaxObjects || !Board.Box_Sprite[n - 1] || !Board.Box_Dummy[n - 1] ||
        n > static_cast<int>(Level.Box_Is_Single.size()) || n > static_cast<int>(Level.Box_Up_Down.size())) {
        eng::log("Check_InterSect: no block %d on this board (%d blocks)", n, Level.Total_Box);
        return;
    }
    // The swipe costs a move, even when it later turns out to be refunded. The label is
    // redrawn once the outcome is known (nothing is drawn in between).
    const int movesBefore = Level.Total_Moves;
    if (Level.Total_Moves >= 1) --Level.Total_Moves;
    const rules::SizeParams size = rules::sizeParams(Level.Box_Is_Single[n - 1], Level.Square_Scale);

    // The guided first level moves its hand on after every swipe. The hand appears a second
    // after set-up; a swipe before that has no hand to stop, but still moves the steps on.
    if (onGuidedLevel()) {
        if (Hints.Hint_Hand) {
            Hints.Hint_Hand->stopAllActions();
            Hints.Hint_Hand->setVisible(false);
        }
        scheduleOnce([this] { Hint_Pos_Method(); }, 0.9f, "Hint_Pos_Method");
    }

    const int d = Rules.Swipe_Direction;
    if (d < rules::kUp || d > rules::kLeft) {
        Update_Move_Label();
        return;
    }

    eng::Sprite* dummy = Board.Box_Dummy[n - 1];
    const float pitch = rules::slidePitch(d, screenSize, Level.Box_Diff);

    // The board as plain rectangles, then the scan.
    rules::ScanBoard board;
    rules::ScanProbe probe;
    Fill_Scan(n, d, board, probe);
    const rules::ScanResult r = rules::scanSlide(board, probe);
    const eng::Vec2 start = probe.start;

    switch (r.outcome) {
    case rules::ScanOutcome::Block: {
        const int h = r.hit;
        const float k = Check_Box_Difference(h, n, Level.Box_Up_Down[n - 1] == rules::kHorizontal ? 2 : 1);
        const eng::Vec2 other = Board.Box_Sprite[h - 1]->getPosition();
        dummy->setPosition(rules::blockStopPoint(r.dummyAt, other, d, pitch, k));
        Slide_Box(n, other, start);
        break;
    }
    case rules::ScanOutcome::Robot:
        dummy->setPosition(r.dummyAt);
        Roboat_Bump(r.hit, n, d, pitch, size.standOff, start, r.front);
        break;
    case rules::ScanOutcome::Machine: {
        const int m = r.hit;
        if (Is_Tag_Same(n, m)) {
            dummy->setPosition(r.dummyAt);
            Consume_Box(n, m, d, pitch);
        } else {
            const eng::Vec2 other = Board.Machine_Sprite[m - 1]->getPosition();
            dummy->setPosition(rules::machineFrontPoint(other, d, pitch, size.standOff));
            Slide_Box(n, other, start);
        }
        break;
    }
    case rules::ScanOutcome::Nothing:
        // An open line: the block stays, the dummy stays with it, and the move is spent. The
        // level-end test still runs, so a last move spent this way ends the level as any other.
        dummy->setPosition(start);
        set_touch_off(0.1f);
        scheduleOnce([this] { Check_Level_Complated(); }, 0.1f, "Check_Level_Complated");
        eng::log("Check_InterSect: block %d met nothing within %d cells", n, rules::kScanSteps);
        break;
    }
    if (Level.Total_Moves != movesBefore) Update_Move_Label();
}

void Play_Area_Demo::Fill_Scan(int n, int d, rules::ScanBoard& board, rules::ScanProbe& probe) const {
    // Nothing here allocates: the scan runs on every swipe.
    board.blockCount = std::clamp(Level.Total_Box, 0, kMaxObjects);
    for (int i = 0; i < board.blockCount; ++i) {
        const eng::ProgressBar* s = Board.Box_Sprite[i];
        board.blockBusy[i] = !s || s->isRunningActions();
        if (s) board.blockBox[i] = s->getBoundingBox();
    }
    // A missing sprite is a fault of the board; its box goes where no dummy reaches.
    const eng::Rect nowhere{-1e9f, -1e9f, 0, 0};
    board.robotsInScan = Level.Is_Roboat_View;
    board.robotCount = Level.Is_Roboat_View ? std::clamp(Level.Total_Roboat, 0, kMaxObjects) : 0;
    for (int i = 0; i < board.robotCount; ++i)
        board.robotBox[i] = Board.Roboat_Dummy[i] ? Board.Roboat_Dummy[i]->getBoundingBox() : nowhere;
    board.machineCount = std::clamp(Level.Total_Machine, 0, kMaxObjects);
    for (int i = 0; i < board.machineCount; ++i)
        board.machineBox[i] = Board.Machine_Sprite[i] ? Board.Machine_Sprite[i]->getBoundingBox() : nowhere;

    const eng::Sprite* dummy = Board.Box_Dummy[n - 1];
    probe.start = dummy->getPosition();
    const eng::Rect dummyBox = dummy->getBoundingBox();
    probe.boxOffset = dummyBox.origin - probe.start;
    probe.boxSize = dummyBox.size;
    probe.direction = d;
    probe.frontOffset = rules::sizeParams(Level.Box_Is_Single[n - 1], Level.Square_Scale).frontOffset;
    probe.pitch = rules::slidePitch(d, screenSize, Level.Box_Diff);
}

void Play_Area_Demo::Slide_Box(int n, eng::Vec2 other, eng::Vec2 start) {
    eng::ProgressBar* sprite = Board.Box_Sprite[n - 1];
    eng::Sprite* dummy = Board.Box_Dummy[n - 1];
    const eng::Vec2 rest = dummy->getPosition();
    const float dist = sprite->getPosition().distance(other);
    Rules.Slide_Duration = rules::slideDuration(dist, Level.Box_Diff);
    eng::log("Dis==%f", dist);
    sprite->stopAllActions();
    eng::Vec2 target = sprite->getPosition();
    if (rules::isVerticalDirection(Rules.Swipe_Direction)) target.y = rest.y;
    else target.x = rest.x;
    sprite->runAction(eng::moveTo(Rules.Slide_Duration, target));
    set_touch_off(Rules.Slide_Duration);
    scheduleOnce([this] { Check_Level_Complated(); }, Rules.Slide_Duration, "Check_Level_Complated");
    if (rules::isRefund(rest, start)) ++Level.Total_Moves;  // the caller redraws the label
}
