// Robots: their pacing along a board edge one cell at a time (run by the frame update), and the
// bump when a sliding block's dummy meets one: the block bounces back to where it started.
#include <algorithm>

#include "app/globals.h"
#include "play/Play_Area_Demo.h"
#include "play/rules.h"

namespace {

eng::Action* stepAndRest(eng::Vec2 target) {
    return eng::sequence({eng::moveTo(0.25f, target), eng::delay(1.0f)});
}

}  // namespace

void Play_Area_Demo::Roboat_Pacing() {
    const float sx = rules::designRatioX(screenSize);
    const int count = std::min({Level.Total_Roboat, kMaxObjects, static_cast<int>(Level.Roboat_Machine_Value.size()),
                                static_cast<int>(Level.Roboat_Machine_Pos_Start.size()),
                                static_cast<int>(Level.Roboat_Machine_Pos_End.size())});
    auto machineAt = [this](int m, eng::Vec2* out) {
        if (m < 1 || m > Level.Total_Machine || m > kMaxObjects || !Board.Machine_Sprite[m - 1]) return false;
        *out = Board.Machine_Sprite[m - 1]->getPosition();
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const int side = Level.Roboat_Machine_Value[i];
        eng::Sprite* robot = Board.Roboat_Sprite[i];
        if (side < 1 || side > 4 || !robot || robot->isRunningActions()) continue;
        const eng::Vec2 p = robot->getPosition();
        // A robot whose walk names no machine is never seen at that end.
        const eng::Vec2 away{1e9f, 1e9f};
        eng::Vec2 endPos = away, startPos = away;
        machineAt(Level.Roboat_Machine_Pos_End[i], &endPos);
        machineAt(Level.Roboat_Machine_Pos_Start[i], &startPos);
        int& step = Rules.Roboat_Step[side - 1];
        step = rules::robotStep(side, p, endPos, startPos, step, Level.Box_Diff);
        const eng::Vec2 target = rules::robotTarget(side, p, step, sx, Board.Is_Flipped);
        robot->stopAllActions();
        robot->runAction(stepAndRest(target));
        if (eng::Sprite* dummy = Board.Roboat_Dummy[i]) {
            dummy->stopAllActions();
            dummy->runAction(stepAndRest(target));
        }
    }
}

void Play_Area_Demo::Roboat_Bump(int r, int n, int direction, float pitch, float standOff, eng::Vec2 start,
                                 eng::Vec2 front) {
    eng::ProgressBar* sprite = Board.Box_Sprite[n - 1];
    eng::Sprite* dummy = Board.Box_Dummy[n - 1];
    eng::Vec2 machines[kMaxObjects];
    const int count = std::clamp(Level.Total_Machine, 0, kMaxObjects);
    for (int j = 0; j < count; ++j)
        machines[j] = Board.Machine_Sprite[j] ? Board.Machine_Sprite[j]->getPosition() : eng::Vec2{1e9f, 1e9f};
    const int guarded = Board.Roboat_Dummy[r - 1] ? rules::guardedMachine(Board.Roboat_Dummy[r - 1]->getPosition(), machines, count) : 0;

    eng::Vec2 turn = front;  // a robot between machines: the block only nudges forward
    if (guarded) {
        turn = rules::machineFrontPoint(machines[guarded - 1], direction, pitch, standOff);
        if (rules::isRefund(turn, start)) ++Level.Total_Moves;  // Check_InterSect redraws the label
    }
    dummy->setPosition(start);
    sprite->stopAllActions();
    sprite->runAction(eng::sequence({eng::easeBackInOut(eng::moveTo(0.15f, turn)),
                                     eng::easeBackInOut(eng::moveTo(0.15f, start))}));

    if (eng::Sprite* robot = Board.Roboat_Sprite[r - 1]) {
        const float s = Level.Square_Scale;
        robot->runAction(eng::sequence({eng::delay(0.1f),
                                        eng::callFunc([this, r, direction] { Roboat_Bump_Effect(r, direction); }),
                                        eng::scaleTo(0.1f, s - 0.05f), eng::scaleTo(0.1f, s)}));
    }
    set_touch_off(0.3f);
    scheduleOnce([this] { Check_Level_Complated(); }, 0.3f, "Check_Level_Complated");
}

void Play_Area_Demo::Roboat_Bump_Effect(int r, int direction) {
    if (VIBRATE) eng::device().vibrate(0.03f);
    eng::audio().playEffect("Roboat_Sound.mp3");
    if (!Stage.Board_Layer || r < 1 || r > kMaxObjects || !Board.Roboat_Sprite[r - 1]) return;
    eng::ParticleSystem* burst = eng::ParticleSystem::create("smallSuccessParticles.plist");
    Stage.Board_Layer->addChild(burst, 10);
    burst->setPosition(rules::bumpParticlePoint(direction, Board.Roboat_Sprite[r - 1]->getPosition()));
    // A burst that ends takes itself away once its last particle is gone, so bumps do not pile up.
    const eng::EmitterDef& def = burst->def();
    if (def.duration >= 0)
        burst->runAction(eng::sequence({eng::delay(def.duration + def.lifespan + def.lifespanVariance), eng::removeSelf()}));
}
