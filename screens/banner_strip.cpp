// The banner band shared by the home screen, the shop and the play scene.
#include "screens/banner_strip.h"

#include "app/globals.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"

// Sizes and builds the banner band and requests a banner for it. The height is chosen in design
// units, with tall Android phones tested before tablets, and viewPoint converts it at the end.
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
    auto* strip = eng::ColorLayer::create({0, 0, 0, 255}, deviceResolutionSize.width, bannerStripHeight());
    strip->setPosition(0, 0);
    strip->setGlobalZOrder(1);
    strip->setTag(kBannerStripTag);
    return strip;
}

void requestBannerIfNeeded() {
    // With a banner already visible, the connection is not even queried.
    if (!NativeAdNetwork::IsAdmobBannerAdsVisible() && NativeBridge::InternetConnected()) {
        NativeAdNetwork::AndroidBannerAdLoad();
        NativeAdNetwork::AllShowBannerAd();
    }
}
