// The effects helper on the headless engine: bursts, the blinking hand and the press pulse.
#include <gtest/gtest.h>

#include "effects/GameHelper.h"
#include "tests/play_scene_fixture.h"

namespace {

// The play scene's engine set-up, with the helper alone in a scene of its own.
class GameHelperTest : public PlaySceneTest {
protected:
    // The base set-up runs first because the scene and helper need its engine. The tests expect
    // the hand sprite to exist after Hint_main, so that call comes before any of them touches it.
    void SetUp() override {
        PlaySceneTest::SetUp();
        scene_ = eng::Scene::create();
        helper_ = GameHelper::create();
        scene_->addChild(helper_);
        helper_->Hint_main();
        eng::director().runWithScene(scene_);
    }
    // Counts exact file name matches over the whole list of played effects, so a test can tell one
    // playing from two.
    int effectsPlayed(const std::string& file) const {
        int n = 0;
        for (const auto& e : eng::audio().playedEffects()) n += e == file;
        return n;
    }

    eng::Scene* scene_ = nullptr;
    GameHelper* helper_ = nullptr;
};

}  // namespace

TEST_F(GameHelperTest, HandStartsHiddenAndColoursAreTheBlockColours) {
    ASSERT_NE(helper_->Hint_Hand_Sprite, nullptr);
    EXPECT_TRUE(helper_->Hint_Hand_Sprite->hasTexture());
    EXPECT_FALSE(helper_->Hint_Hand_Sprite->isVisible());
    EXPECT_EQ(helper_->Hint_Hand_Sprite->getOpacity(), 0);
    EXPECT_EQ(helper_->Hint_Hand_Sprite->getAnchorPoint(), (eng::Vec2{0, 1}));
    EXPECT_EQ(helper_->Hint_Hand_Sprite->getLocalZOrder(), 1000000);
    ASSERT_EQ(helper_->Particle_Colors.size(), 6u);
    // Colour components run from 0 to 1, hence the division by 255. Colour numbers start at 1
    // while the list starts at 0, so colour 2 is entry 1.
    EXPECT_EQ(helper_->Particle_Colors[1], (eng::Color4F{9 / 255.0f, 213 / 255.0f, 252 / 255.0f, 1}));
    EXPECT_EQ(helper_->Particle_Colors[5], (eng::Color4F{1, 213 / 255.0f, 19 / 255.0f, 1}));
    // A colour outside 1..6 reads nothing past the list.
    EXPECT_EQ(helper_->particleColor(0), eng::Color4F{});
    EXPECT_EQ(helper_->particleColor(7), eng::Color4F{});
}

// The second call takes over Color_Particles and must also cancel the first burst's pending start.
// At 0.1 s neither has begun; at 0.23 s, past the 0.2 s delay, only the second has particles. Its
// colour 4 is read from entry 3.
TEST_F(GameHelperTest, TwoBurstsInOneFrameEmitOnlyTheSecond) {
    helper_->parti_main_2({100, 100}, 0.2f, 1, 0);
    eng::ParticleSystem* first = helper_->Color_Particles;
    helper_->parti_main_2({200, 300}, 0.2f, 4, 90);
    eng::ParticleSystem* second = helper_->Color_Particles;
    ASSERT_NE(first, second);
    advance(0.1);
    EXPECT_FALSE(first->isActive());
    EXPECT_FALSE(second->isActive()) << "nothing emits before the delay";
    advance(0.13);
    EXPECT_FALSE(first->isActive());
    EXPECT_EQ(first->particleCount(), 0u);
    EXPECT_GT(second->particleCount(), 0u);
    EXPECT_EQ(second->getPosition(), (eng::Vec2{200, 300}));
    EXPECT_EQ(second->def().startColor, helper_->Particle_Colors[3]);
    EXPECT_EQ(second->def().finishColor, helper_->Particle_Colors[3]);
    EXPECT_FLOAT_EQ(second->getScale(), 0.35f);
    EXPECT_FLOAT_EQ(second->getRotation(), 90);
}

// The sound belongs to the delayed start and not to the call: there is none at 0.4 s and exactly
// one at 0.53 s, after the 0.5 s delay.
TEST_F(GameHelperTest, ChainBurstPlaysTheBreakSoundWhenItStarts) {
    helper_->parti_main_3({50, 60}, 0.5f, 0);
    advance(0.4);
    EXPECT_EQ(effectsPlayed("Chain_Brocken.mp3"), 0);
    EXPECT_FALSE(helper_->Chain_Particles->isActive());
    advance(0.13);
    EXPECT_EQ(effectsPlayed("Chain_Brocken.mp3"), 1);
    EXPECT_GT(helper_->Chain_Particles->particleCount(), 0u);
    EXPECT_FLOAT_EQ(helper_->Chain_Particles->getScale(), 0.55f);
}

// The position and turn apply at once, but the hand appears only after 0.5 s, so it is hidden at
// 0.45 s and visible at 0.55 s.
TEST_F(GameHelperTest, BlinkingHandShowsAfterItsDelayAndHideLeavesItHidden) {
    helper_->Blink_Hint(0.5f, 200, 150, -90);
    eng::Sprite* hand = helper_->Hint_Hand_Sprite;
    EXPECT_EQ(hand->getPosition(), (eng::Vec2{200, 150}));
    EXPECT_FLOAT_EQ(hand->getRotation(), -90);
    advance(0.45);
    EXPECT_FALSE(hand->isVisible());
    advance(0.1);
    EXPECT_TRUE(hand->isVisible());
    advance(1.0);
    EXPECT_TRUE(hand->isVisible());
    helper_->hide_hint();
    // Waiting another second shows that the blinking itself has stopped; clearing only the visible
    // flag could let a later blink bring the hand back.
    advance(1.0);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(hand->getOpacity(), 0);
}

// The press has to stop the running pulse, or two actions would both set the scale. It shrinks to
// 0.9 in 0.1 s and returns to 1 in the next 0.1 s, leaving no action behind.
TEST_F(GameHelperTest, PressOnAPulsingNodeEndsThePulseAtScaleOne) {
    eng::Sprite* button = eng::Sprite::create("PA_Hint_1.png");
    scene_->addChild(button);
    GameHelper::Scale_in_out_Speed_Scale(button, 0.9f, 0.9f);
    advance(0.5);
    EXPECT_LT(button->getScale(), 1.0f);
    GameHelper::Scale_in_out_once(button);
    advance(0.1);
    EXPECT_NEAR(button->getScale(), 0.9f, 1e-4);
    advance(0.1);
    EXPECT_NEAR(button->getScale(), 1.0f, 1e-4);
    EXPECT_EQ(button->getNumberOfRunningActions(), 0);
    advance(1.0);
    EXPECT_NEAR(button->getScale(), 1.0f, 1e-4) << "the pulse is gone for good";
}

TEST_F(GameHelperTest, TapSoundIsTheCommonButtonEffect) {
    GameHelper::Tap_sound();
    EXPECT_EQ(effectsPlayed("button_common.mp3"), 1);
}
