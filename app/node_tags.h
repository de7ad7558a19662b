// Every fixed node tag of the game, in one place: tools and scripts reach nodes by chains of these
// ("1/6478/104"), and the screens find their own children by them. Tags only need to differ among
// the children of one parent; the groups below are those parents (tests/node_tags_test.cpp checks it).
// Depends on nothing.
#pragma once

// --- under a running scene --------------------------------------------------------------------
// Every screen's main layer carries this tag under its scene ("1/101" is the home screen's play
// button).
inline constexpr int kScreenLayerTag = 1;
// A notice band (the store cannot be written, a level cannot be played), on the scene or on a
// screen's main layer; its button, when it has one, is child kTagNoticeButton of the band.
inline constexpr int kTagNotice = 6490;
inline constexpr int kTagNoticeButton = 2;

// --- under a screen's main layer (home screen, play scene) ------------------------------------
// The black strip behind the banner ad.
inline constexpr int kBannerStripTag = 9876;
// The shop panel laid over the home screen or the play scene.
inline constexpr int kTagShopPanel = 9898;

// The home screen's buttons and labels.
namespace home_tag {
enum Tag {
    kTagPlay = 101, kTagCoinPanel, kTagMore, kTagRate, kTagShop, kTagSound, kTagMusic,
    kTagCoinLabel = 110, kTagTitle, kTagBackground,
};
}  // namespace home_tag

// The shop panel's pieces, under the panel.
namespace shop_tag {
enum Tag { kTagBackground = 201, kTagPanel, kTagCoinLabel, kTagClose };
}  // namespace shop_tag

// The play scene's top panel and its settings button ("1/301/302" from the scene); the panel's
// band run on to the screen's edges and its top colour up to the screen's top edge.
inline constexpr int kTagUpperPanel = 301;
inline constexpr int kTagUpperSetting = 302;  // child of the panel
inline constexpr int kTagUpperPanelBackdrop = 303;
inline constexpr int kTagUpperPanelAbove = 304;

// The play scene's popup layers.
inline constexpr int kTagLevelComplete = 6471;
inline constexpr int kTagVideoError = 6473;
inline constexpr int kTagFreeCoins = 6474;
inline constexpr int kTagRateUs = 6475;
inline constexpr int kTagSettings = 6476;
inline constexpr int kTagOutOfMoves = 6478;

// --- inside a play-scene popup layer ----------------------------------------------------------
// Buttons and pieces, so a script can reach each one by tag chain. They stay clear of 0..11, the
// tags of the coin-spend flight's coins in the out-of-moves layer (Play_Area_Demo::kCoinFlight).
inline constexpr int kButtonClose = 101;
inline constexpr int kButtonContinue = 102;  // level complete
inline constexpr int kButtonVideo = 103;     // level complete bonus, out of moves, free coins
inline constexpr int kButtonCoins = 104;     // out of moves: pay with coins
inline constexpr int kButtonOkay = 105;      // video error
inline constexpr int kButtonRate = 106;      // rate us, settings
inline constexpr int kButtonMusic = 107;     // settings
inline constexpr int kButtonSfx = 108;
inline constexpr int kButtonVibrate = 109;
inline constexpr int kButtonStore = 110;
inline constexpr int kButtonHome = 111;
inline constexpr int kTagCoinCounter = 112;  // a popup's own coin counter
inline constexpr int kTagPopupDimmer = 113;  // a popup's full-screen dimmer
inline constexpr int kTagPopupPanel = 114;   // a popup's panel or frame
inline constexpr int kRewardLabel = 115;     // level complete: "+%d" (child of its coin panel)
inline constexpr int kCoinPanel = 116;
inline constexpr int kMessageLabel = 117;    // out of moves: the offer's text
// The balance label, child of a popup's coin counter.
inline constexpr int kCoinIconLabel = 1;

// --- under the play scene's board layer -------------------------------------------------------
// Blocks and one-colour machines carry tags by colour c (1..6): a machine 1000 + 200·(c − 1), the
// k-th block of that colour (from 0) 1001 + 200·(c − 1) + k; so every block tag lies in
// [kMachineTagBase + 1, kMachineTagBase + 6·kColourTagStep].
inline constexpr int kMachineTagBase = 1000;
inline constexpr int kColourTagStep = 200;
// The booster tutorials' dimmers and highlights.
inline constexpr int kTagBombDimmer = 6465;
inline constexpr int kTagEaterDimmer = 6565;
inline constexpr int kTagBombFocus = 7777;
inline constexpr int kTagEaterFocus = 7778;

// --- under a machine's animated front ---------------------------------------------------------
// The second-colour overlay of a two-colour machine.
inline constexpr int kTagSecondOverlay = 9798;
