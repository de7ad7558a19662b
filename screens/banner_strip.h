// The opaque black band along the bottom of the home screen, the shop and the play scene,
// reserved for the banner ad (tag 9876, drawn above the screen's other content).
#pragma once
#include "engine/node.h"

constexpr int kBannerStripTag = 9876;
constexpr float kBannerStripGlobalZ = 1;

// Height of the band on this device: 95 on tall Android phones, 80 on tablets, otherwise
// 85 + LongdeviceScaleYDiff, scaled to the visible area.
float bannerStripHeight();

// A new strip at the origin of its parent, as wide as the visible area (on a window narrower
// than the canvas the device's width in points falls short of it). Opaque black under a
// banner; with no connection no banner can come, and the band is left clear (still reserved,
// still tagged) rather than shown as a bare black slab.
eng::ColorLayer* createBannerStrip();

// Asks for a banner when none is on screen and the device is online (home, shop, play set-up).
void requestBannerIfNeeded();
