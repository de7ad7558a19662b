// Definitions and reset of the game's process-wide state.
#include "app/globals.h"

#include <algorithm>

#ifndef QUILLOR_FLG_AMAZON
// Without a build setting both flags are 0, which makes flgAmazon and Is_Test_Analytics false. Any
// non-zero value makes them true.
#define QUILLOR_FLG_AMAZON 0
#endif
#ifndef QUILLOR_TEST_ANALYTICS
#define QUILLOR_TEST_ANALYTICS 0
#endif

// The initial values below are repeated in resetGlobals(). A new or changed global needs the same
// edit in both places, or a restarted run begins in a different state from a fresh process.
eng::Size deviceResolutionSize{640, 1136};
eng::Size CurscreenSize{0, 0};
eng::Size ViewResolutionSize{640, 1136};
float designResolutionScale = 0;
float deviceResolutionScale = 0;
eng::Size screenSize{0, 0};
float GameLayerPositionX = 0;
float GameLayerPositionY = 0;
float LongdeviceScaleYDiff = 0;
bool isPad = false;
bool isiPhoneX = false;
bool isAndroid = false;

int Which_Level = 1;
bool MUSIC = true;
bool SFX = true;
bool VIBRATE = true;
bool Check_Shop_Open = false;

eng::Vec2 Square_Point[kAnchorTableSize];
eng::Vec2 Box_Point[kAnchorTableSize];
eng::Vec2 Machine_Point[kAnchorTableSize];
int Box_Diff = 0;

int SECOND_AFTER_AD = 0;
bool Rewards_Ads_Valable = false;

bool flgAmazon = QUILLOR_FLG_AMAZON != 0;
bool Is_Test_Analytics = QUILLOR_TEST_ANALYTICS != 0;

// Unlike viewPoint(), the two ratios have no fallback: they are 0 until the launch hook has set
// screenSize.
float screenRatioX() { return screenSize.width / kDesignWidth; }
float screenRatioY() { return screenSize.height / kDesignHeight; }

eng::Vec2 viewPoint(float x, float y) {
    // Before the launch hook has run screenSize is 0 x 0: treat it as the design canvas.
    float sw = screenSize.width > 0 ? screenSize.width : kDesignWidth;
    float sh = screenSize.height > 0 ? screenSize.height : kDesignHeight;
    // Each axis scales on its own: with an 852 x 1136 view and a 640 x 1136 screen, x 320 becomes
    // 426 and y is unchanged.
    return {x * ViewResolutionSize.width / sw, y * ViewResolutionSize.height / sh};
}

void resetGlobals() {
    deviceResolutionSize = {640, 1136};
    CurscreenSize = {0, 0};
    ViewResolutionSize = {640, 1136};
    designResolutionScale = 0;
    deviceResolutionScale = 0;
    screenSize = {0, 0};
    GameLayerPositionX = GameLayerPositionY = LongdeviceScaleYDiff = 0;
    isPad = isiPhoneX = isAndroid = false;
    Which_Level = 1;
    MUSIC = SFX = VIBRATE = true;
    Check_Shop_Open = false;
    std::fill(std::begin(Square_Point), std::end(Square_Point), eng::Vec2{});
    std::fill(std::begin(Box_Point), std::end(Box_Point), eng::Vec2{});
    std::fill(std::begin(Machine_Point), std::end(Machine_Point), eng::Vec2{});
    Box_Diff = 0;
    SECOND_AFTER_AD = 0;
    Rewards_Ads_Valable = false;
    // Returns to the build's value, dropping any override made during the run.
    flgAmazon = QUILLOR_FLG_AMAZON != 0;
    Is_Test_Analytics = QUILLOR_TEST_ANALYTICS != 0;
}
