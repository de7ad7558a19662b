// The opaque black band along the bottom of the home screen, the shop and the play scene,
// reserved for the banner ad (tagged kBannerStripTag, drawn above the screen's other content).
#pragma once
#include "app/node_tags.h"
#include "engine/node.h"

constexpr float kBannerStripGlobalZ = 1;

// Height of the band on this device: 95 on tall Android phones, 80 on tablets, otherwise
// 85 + LongdeviceScaleYDiff, scaled to the visible area.
float bannerStripHeight();

// A new strip at the origin of its parent, as wide as the visible area (on a window narrower
// than the canvas the device's width in points falls short of it): opaque black. It asks the
// host nothing; requestBannerIfNeeded does, once.
eng::ColorLayer* createBannerStrip();

// Asks for a banner when none is on screen and the device is online (home, shop, play set-up):
// "Is_Banner_Visible" first, then "internetConnected" only when no banner shows, one query each.
// Offline the phone's strip stays drawn black; a host that keeps it clear offline (the desktop
// and web hosts: no bare black slab in a window) gets `strip` clear, still reserved and tagged.
void requestBannerIfNeeded(eng::ColorLayer* strip);
