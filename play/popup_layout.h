// Where every piece of the play scene's popups sits and how its texts look: design points of the
// 640 x 1136 canvas in the popup layer's space. The game builds its popups from these tables and
// the asset generator composes its popup previews from the same ones, so a preview shows exactly
// what a player sees. Plain data with no engine types, so tools can include it.
#pragma once

#include <cstdint>

namespace popup_layout {

struct Rgba {
    uint8_t r, g, b, a;
};

// A picture centred on a design point.
struct Piece {
    const char* picture;
    float x, y;
};

// A text in the game's font, centred on a design point (or on a fraction of its parent box).
struct Text {
    float x, y;
    float size;
    Rgba fill;
    Rgba outline;
    int outlineWidth;  // 0: no outline
};

constexpr const char* kFont = "POETSENONE.ttf";
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kCoinOutline{0, 1, 65, 255};
constexpr Rgba kLevelOutline{0, 55, 117, 255};
// Dark ink for text laid straight on a light panel.
constexpr Rgba kPanelInk{0, 46, 112, 255};

// The play scene's top panel is a band with no side frame: the game runs it on to wider screens
// with stretched copies, and above it (on long phones) with its top colour.
constexpr Rgba kTopPanelTop{56, 107, 224, 255};
constexpr Rgba kTopPanelBottom{31, 61, 153, 255};

constexpr Piece kDimmer{"Bg_Transparent.png", 320, 568};
constexpr float kDimmerScale = 2;

// The coin counter each popup shows; its label sits at a fraction of the icon, like the HUD's.
constexpr const char* kCoinIcon = "PA_Upper_Coin.png";
constexpr float kCoinLabelFx = 0.65f, kCoinLabelFy = 0.55f;

namespace complete {
constexpr Piece kBox{"PA_Complated_Box.png", 320, 554};
constexpr Piece kRays{"PA_Complated_Rayes.png", 320, 906};
constexpr Piece kBanner{"PA_Complated_Popup.png", 326, 914};
constexpr Piece kReward{"PA_Complated_Reward.png", 320, 730};
constexpr Piece kLevelPanel{"PA_Complated_Level_Panel.png", 319, 638};
constexpr Text kLevelText{0.5f, 0.55f, 45, kWhite, kLevelOutline, 3};  // fractions of the level panel
constexpr Piece kCoinPanel{"PA_Complated_Coin_Panel.png", 320, 525};
constexpr Text kRewardText{0.6f, 0.55f, 50, kWhite, kLevelOutline, 3};  // left edge, fractions of the coin panel
constexpr Piece kCoinButton{"PA_Complated_Btn_Coin.png", 320, 390};
constexpr Piece kContinueButton{"PA_Complated_Btn_Continue.png", 320, 248};
constexpr Piece kCoinCounter{kCoinIcon, 521, 1084};
constexpr Text kCoinText{kCoinLabelFx, kCoinLabelFy, 29, kWhite, kCoinOutline, 2};
}  // namespace complete

namespace out_of_moves {
constexpr Piece kPanel{"PA_OOM_Popup.png", 326, 580};
constexpr Piece kClose{"PA_Popup_Common_Close.png", 563, 900};
constexpr Piece kMoves{"PA_OOM_Move.png", 340, 745};
constexpr const char* kMessage = "Add 3 Moves To Keep Playing";
// Dark on the panel's light inner field, and small enough to stay inside it.
constexpr Text kMessageText{323, 585, 30, kPanelInk, kPanelInk, 0};
constexpr Piece kCoinButton{"PA_OOM_Coin.png", 326, 438};
constexpr Piece kVideoButton{"PA_OOM_Continue.png", 326, 320};
// Laid exactly over the HUD's coin counter, which it stands in for while the popup is open;
// this point is where that counter sits on a phone of the design's shape.
constexpr Piece kCoinCounter{kCoinIcon, 80, 1071};
constexpr Text kCoinText{kCoinLabelFx, kCoinLabelFy, 29, kWhite, kCoinOutline, 2};
}  // namespace out_of_moves

namespace free_coins {
constexpr Piece kPanel{"PA_Video_Popup.png", 320, 568};
constexpr Text kAmountText{359, 541, 45, kWhite, kCoinOutline, 3};
constexpr Piece kVideoButton{"PA_Video_Btn.png", 320, 391};
constexpr Piece kClose{"PA_Popup_Common_Close.png", 554, 818};
constexpr Piece kCoinCounter{kCoinIcon, 521, 1084};
constexpr Text kCoinText{kCoinLabelFx, kCoinLabelFy, 30, kWhite, kCoinOutline, 3};
}  // namespace free_coins

namespace video_error {
constexpr Piece kPanel{"Level_VE_Popup.png", 320, 568};
constexpr Piece kOkay{"Level_VE_Okay.png", 320, 315};
}  // namespace video_error

namespace rate_us {
constexpr Piece kPanel{"PA_RateUs_Popup.png", 320, 568};
constexpr Piece kClose{"PA_Popup_Common_Close.png", 554, 836};
constexpr Piece kRate{"PA_RateUs_Btn.png", 320, 368};
}  // namespace rate_us

namespace settings {
constexpr Piece kPanel{"PA_Setting_Popup.png", 320, 568};
constexpr Piece kClose{"PA_Popup_Common_Close.png", 556, 887};
// The toggles' points; their pictures depend on the switch (On / Off).
constexpr Piece kMusicOn{"PA_Setting_Music_On.png", 142, 708}, kMusicOff{"PA_Setting_Music_Off.png", 142, 708};
constexpr Piece kSfxOn{"PA_Setting_Sfx_On.png", 328, 708}, kSfxOff{"PA_Setting_Sfx_Off.png", 328, 708};
constexpr Piece kVibrateOn{"PA_Setting_Vibrate_On.png", 511, 708}, kVibrateOff{"PA_Setting_Vibrate_Off.png", 511, 708};
constexpr Piece kStore{"PA_Setting_Btn_Store.png", 320, 563};
constexpr Piece kRate{"PA_Setting_Btn_rate_Us.png", 320, 434};
constexpr Piece kHome{"PA_Setting_Btn_Home.png", 320, 306};
}  // namespace settings

}  // namespace popup_layout
