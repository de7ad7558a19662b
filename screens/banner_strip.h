// The opaque black band along the bottom of the home screen, the shop and the play scene,
// reserved for the banner ad (tag 9876, drawn above the screen's other content).
#pragma once
#include "engine/node.h"

constexpr int kBannerStripTag = 9876;

// Height of the band on this device: 95 on tall Android phones, 80 on tablets, otherwise
// 85 + LongdeviceScaleYDiff, scaled to the visible area.
float bannerStripHeight();

// A new strip at the origin of its parent, as wide as the device.
eng::ColorLayer* createBannerStrip();

// Asks for a banner when none is on screen and the device is online (home, shop, play set-up).
void requestBannerIfNeeded();
