// The game's process-wide state shared between screens: the screen adaptation results, the
// sound switches, the level number, the per-level anchor tables and the ad state. Names and
// initial values are the game's own; resetGlobals() puts them back for a fresh run (tests,
// the simulator's `restart`).
#pragma once
#include <functional>
#include <string>

#include "app/node_tags.h"
#include "engine/geometry.h"

// Screen adaptation (written by the launch hook only).
extern eng::Size deviceResolutionSize;  // 640 x 1136
extern eng::Size CurscreenSize;         // 0 x 0
extern eng::Size ViewResolutionSize;    // 640 x 1136
extern float designResolutionScale;     // 0
extern float deviceResolutionScale;     // 0
extern eng::Size screenSize;            // 0 x 0
extern float GameLayerPositionX;        // 0
extern float GameLayerPositionY;        // 0
extern float LongdeviceScaleYDiff;      // 0
extern bool isPad;                      // false
extern bool isiPhoneX;                  // false
extern bool isAndroid;                  // false

// Player-facing switches and level state.
extern int Which_Level;        // 1
extern bool MUSIC;             // true
extern bool SFX;               // true
extern bool VIBRATE;           // true
extern bool Check_Shop_Open;   // false
// Whether the play scene's files are in. The web build loads them after the home screen's and
// answers here (the way into play waits for them); unset, as in every other build, they are.
// Wiring of the program, not game state: resetGlobals leaves it.
extern std::function<bool()> Play_Files_Ready;

// Per-level anchor tables, entry 0 unused.
constexpr int kAnchorTableSize = 500;
extern eng::Vec2 Square_Point[kAnchorTableSize];
extern eng::Vec2 Box_Point[kAnchorTableSize];
extern eng::Vec2 Machine_Point[kAnchorTableSize];
extern int Box_Diff;  // cell pitch of the current level

// Ad state.
extern int SECOND_AFTER_AD;        // 0
extern bool Rewards_Ads_Valable;   // false

// Build settings (one build per target store); the simulator may override them for a run.
extern bool flgAmazon;
extern bool Is_Test_Analytics;

// Store page addresses (build settings): the app's own page in the target store (chosen by
// flgAmazon) and the page listing the maker's apps.
std::string appStorePageURL();
std::string makerAppsPageURL();

// The design canvas every screen is laid out on.
constexpr float kDesignWidth = 640.0f;
constexpr float kDesignHeight = 1136.0f;


// Screen ratios sx, sy: screenSize over the design canvas of its orientation (640 x 1136 or
// 1136 x 640) per axis; the board, the slide rules and every popup and effect use these.
float screenRatioX();
float screenRatioY();

// View ratios vx, vy: the visible area over the 640 x 1136 canvas per axis.
float viewRatioX();
float viewRatioY();

// A design point of the 640 x 1136 canvas placed on the visible area: (x * vx, y * vy).
eng::Vec2 viewPoint(float x, float y);

// Puts every global above back to its initial value (build settings to the build's values).
void resetGlobals();
