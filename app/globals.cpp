// Definitions and reset of the game's process-wide state.
#include "app/globals.h"

#include <algorithm>

#include "play/rules.h"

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
std::function<bool()> Play_Files_Ready;

eng::Vec2 Square_Point[kAnchorTableSize];
eng::Vec2 Box_Point[kAnchorTableSize];
eng::Vec2 Machine_Point[kAnchorTableSize];
int Box_Diff = 0;

int SECOND_AFTER_AD = 0;
bool Rewards_Ads_Valable = false;

bool flgAmazon = QUILLOR_FLG_AMAZON != 0;
bool Is_Test_Analytics = QUILLOR_TEST_ANALYTICS != 0;

// One rule of ratios for the whole game, the board's: screenSize over the canvas of the same
// orientation (640 x 1136 upright, 1136 x 640 lying), so the board, the slide pitch, popups,
// boosters, the Box Eater, coin flights and hints all scale alike in either orientation.
float screenRatioX() { return rules::designRatioX(screenSize); }
float screenRatioY() { return rules::designRatioY(screenSize); }

// The visible area over the canvas the game lays out, which is always the upright 640 x 1136:
// in a landscape window that canvas stands centred in a wider visible area, and a full-screen
// piece is centred on that area, not pushed off it by the lying screenSize.
float viewRatioX() { return ViewResolutionSize.width / kDesignWidth; }
float viewRatioY() { return ViewResolutionSize.height / kDesignHeight; }

eng::Vec2 viewPoint(float x, float y) { return {x * viewRatioX(), y * viewRatioY()}; }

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
