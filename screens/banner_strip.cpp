// The banner band shared by the home screen, the shop and the play scene.
#include "screens/banner_strip.h"

#include <algorithm>

#include "app/globals.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"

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
    const float width = std::max(deviceResolutionSize.width, ViewResolutionSize.width);
    const uint8_t alpha = NativeBridge::InternetConnected() ? 255 : 0;
    auto* strip = eng::ColorLayer::create({0, 0, 0, alpha}, width, bannerStripHeight());
    strip->setPosition(0, 0);
    strip->setGlobalZOrder(kBannerStripGlobalZ);
    strip->setTag(kBannerStripTag);
    return strip;
}

void requestBannerIfNeeded() {
    if (!NativeAdNetwork::IsAdmobBannerAdsVisible() && NativeBridge::InternetConnected()) {
        NativeAdNetwork::AndroidBannerAdLoad();
        NativeAdNetwork::AllShowBannerAd();
    }
}
