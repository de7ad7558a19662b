// The banner band shared by the home screen, the shop and the play scene.
#include "screens/banner_strip.h"

#include <algorithm>

#include "app/globals.h"
#include "app/node_tags.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"
#include "host/host.h"

// Sizes and creates the banner band and asks for the ad that covers it. The screens call
// createBannerStrip first and pass the result to requestBannerIfNeeded, which may make it
// transparent.
float bannerStripHeight() {
    float h;
    if (isAndroid && isiPhoneX) {
        h = 95;
    } else if (isPad) {
        h = 80;
    } else {
        h = 85 + LongdeviceScaleYDiff;
    }
    return viewPoint(0, h).y;
}

eng::ColorLayer* createBannerStrip() {
    // The larger width wins: 800 on a device 800 wide with a view of 640.
    const float width = std::max(deviceResolutionSize.width, ViewResolutionSize.width);
    auto* strip = eng::ColorLayer::create({0, 0, 0, 255}, width, bannerStripHeight());
    strip->setPosition(0, 0);
    strip->setGlobalZOrder(kBannerStripGlobalZ);
    strip->setTag(kBannerStripTag);
    return strip;
}

void requestBannerIfNeeded(eng::ColorLayer* strip) {
    if (NativeAdNetwork::IsAdmobBannerAdsVisible()) return;
    if (NativeBridge::InternetConnected()) {
        NativeAdNetwork::AndroidBannerAdLoad();
        NativeAdNetwork::AllShowBannerAd();
        return;
    }
    const host::Host* h = host::currentHost();
    // Zero opacity hides the band but leaves the node, its size and its tag in place.
    if (strip && h && h->keepsOfflineStripClear()) strip->setOpacity(0);
}
