// A hand-built board in a real headless play scene, for the play rules' tests and benchmarks:
// pieces with the shipped pictures' proportions (100-unit cells drawn at scale 0.8 on an 80-unit
// pitch, blocks 4 units short of their cells on each side, 44 x 28 dummies, 76-unit robot
// dummies), touches through the scene's own callbacks, and frame-exact time.
#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/store_keys.h"
#include "engine/engine.h"
#include "engine/headless/headless_backend.h"
#include "play/Play_Area_Demo.h"
#include "play/rules.h"

namespace play_fixture {

using eng::Vec2;

constexpr float kPitch = 80;
constexpr float kScale = 0.8f;

// A play scene without its set-up: the test lays out the board itself.
struct BareScene : Play_Area_Demo {
    static BareScene* make() {
        auto* s = new BareScene();
        s->eng::Layer::init();
        return eng::autoreleased(s);
    }
};

// One fresh engine and play scene per board; cases of a table each build their own.
class Board {
public:
    eng::HeadlessBackend* backend = new eng::HeadlessBackend();
    eng::Engine engine{std::unique_ptr<eng::Backend>(backend), std::make_unique<eng::MemoryStore>()};
    BareScene* play = nullptr;
    int tagCounter[6] = {1001, 1201, 1401, 1601, 1801, 2001};
    uint64_t swipeFrame = 0;

    Board() {
        resetGlobals();
        screenSize = {640, 1136};
        engine.files().addSearchPath(QUILLOR_ASSETS_DIR);
        eng::store().setIntegerForKey(store_key::Display_Level, 20);
        eng::store().setIntegerForKey(store_key::Coin_Count, 50);
        eng::Scene* scene = eng::Scene::create();
        engine.director().runWithScene(scene);
        play = BareScene::make();
        scene->addChild(play);
        play->Stage.Board_Layer = eng::Layer::create();
        play->addChild(play->Stage.Board_Layer, 2);
        play->Stage.Touch_Listener = eng::TouchListener::create();
        play->Stage.Touch_Listener->onTouchesMoved = [this](const std::vector<eng::Touch>& t) { play->onTouchesMoved(t); };
        play->Stage.Touch_Listener->onTouchesEnded = [this](const std::vector<eng::Touch>& t) { play->onTouchesEnded(t); };
        play->Stage.Touch_Listener->onTouchesBegan = [this](const std::vector<eng::Touch>& t) {
            play->Pick_Box(play->Stage.Board_Layer->convertToNodeSpace(t.front().getLocation()));
        };
        eng::input().addTouchListener(play->Stage.Touch_Listener, play);
        play->Hud.Move_Label = eng::Label::createWithTTF("10", "POETSENONE.ttf", 35);
        play->addChild(play->Hud.Move_Label);
        play->Level.Box_Diff = static_cast<int>(kPitch);
        play->Level.Square_Scale = kScale;
        play->Level.Total_Moves = 10;
        play->Level.Machine_Split_Count = {8, 16, 24, 32};
        play->scheduleUpdate();
    }
    ~Board() {
        // Nothing of the outcome flow runs on this bare scene.
        play->unscheduleAllCallbacks();
    }

    static Vec2 cell(float c, float r) { return {100 + kPitch * c, 200 + kPitch * r}; }

    // A block of `length` cells; (c, r) is the cell of its lower or left end.
    int block(int colour, int length, int axis, float c, float r) {
        const int i = play->Level.Total_Box++;
        float along = static_cast<float>(length) * 100 - 8;
        eng::Sprite* picture = eng::Sprite::create();
        picture->setContentSize(axis == rules::kVertical ? eng::Size{92, along} : eng::Size{along, 92});
        eng::ProgressBar* bar = eng::ProgressBar::create(picture);
        bar->setPercentage(100);
        bar->setScale(kScale);
        Vec2 centre = axis == rules::kVertical ? cell(c, r + 0.5f * (length - 1)) : cell(c + 0.5f * (length - 1), r);
        bar->setPosition(centre);
        bar->setTag(tagCounter[colour - 1]++);
        play->Stage.Board_Layer->addChild(bar, 2);
        eng::Sprite* dummy = eng::Sprite::create();
        dummy->setContentSize(axis == rules::kVertical ? eng::Size{28, 44} : eng::Size{44, 28});
        dummy->setPosition(centre);
        dummy->setVisible(false);
        play->Stage.Board_Layer->addChild(dummy, 10);
        play->Board.Box_Sprite[i] = bar;
        play->Board.Box_Dummy[i] = dummy;
        play->Level.Box_Color.push_back(colour);
        play->Level.Box_Is_Single.push_back(length);
        play->Level.Box_Up_Down.push_back(axis);
        return i + 1;
    }

    int machine(int colour, float c, float r, int second = 0) {
        const int j = play->Level.Total_Machine++;
        eng::Sprite* base = eng::Sprite::create();
        base->setContentSize({100, 100});
        base->setScale(kScale);
        base->setPosition(cell(c, r));
        base->setTag(rules::machineTagFor(colour));
        if (second) base->setName(Play_Area_Demo::Get_Machine_Name(colour, second));
        play->Stage.Board_Layer->addChild(base);
        eng::Sprite* front = eng::Sprite::create();
        eng::Sprite* top = eng::Sprite::create();
        front->addChild(top);
        play->Stage.Board_Layer->addChild(front);
        play->Board.Machine_Sprite[j] = base;
        play->Board.Machine_Anim_Sprite[j] = front;
        play->Board.Machine_Top_Sprite[j] = top;
        play->Level.Machine_Color.push_back(colour);
        play->Level.Machine_Color_Double.push_back(second);
        play->Level.Machine_Double.push_back(second >= 1);
        return j + 1;
    }

    int robot(int side, int startMachine, int endMachine) {
        const int i = play->Level.Total_Roboat++;
        play->Level.Is_Roboat_View = true;
        Vec2 at = play->Board.Machine_Sprite[startMachine - 1]->getPosition();
        eng::Sprite* sprite = eng::Sprite::create();
        sprite->setContentSize({88, 96});
        sprite->setScale(kScale);
        sprite->setPosition(at + Vec2(4, 20));  // within the 25-unit tolerance of its machine
        play->Stage.Board_Layer->addChild(sprite, 3);
        eng::Sprite* dummy = eng::Sprite::create();
        dummy->setContentSize({76, 76});
        dummy->setScale(kScale);
        dummy->setPosition(at);
        play->Stage.Board_Layer->addChild(dummy, 5);
        play->Board.Roboat_Sprite[i] = sprite;
        play->Board.Roboat_Dummy[i] = dummy;
        play->Level.Roboat_Machine_Value.push_back(side);
        play->Level.Roboat_Machine_Pos_Start.push_back(startMachine);
        play->Level.Roboat_Machine_Pos_End.push_back(endMachine);
        return i + 1;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.director().stepFrame();
    }
    void advance(double seconds) { frames(static_cast<int>(std::lround(seconds * 60))); }

    // Touch events in board space (the board layer sits at the origin here).
    void touch(eng::TouchPhase phase, Vec2 at) {
        eng::input().queueTouch(phase, 1, at);
        frames(1);
    }
    // Down and a 40-unit move; the swipe resolves in the move's frame, which counts as the
    // first 1/60 s of its animation.
    void swipe(int n, int direction) {
        Vec2 at = play->Board.Box_Sprite[n - 1]->getPosition();
        touch(eng::TouchPhase::Began, at);
        touch(eng::TouchPhase::Moved, at + rules::directionUnit(direction) * 40);
        swipeFrame = engine.director().getFrameCount();
    }
    // Runs frames until `seconds` have passed since the start of the swipe's frame.
    void until(double seconds) {
        const uint64_t target = swipeFrame - 1 + static_cast<uint64_t>(std::lround(seconds * 60));
        while (engine.director().getFrameCount() < target) frames(1);
    }

    Vec2 spriteAt(int n) const { return play->Board.Box_Sprite[n - 1]->getPosition(); }
    Vec2 dummyAt(int n) const { return play->Board.Box_Dummy[n - 1]->getPosition(); }
    bool touchOn() const { return play->Stage.Touch_Listener->isEnabled(); }
    bool pending(const char* key) const { return play->isScheduled(key); }
};

}  // namespace play_fixture
