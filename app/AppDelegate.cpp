// The launch, background and foreground hooks, the screen adaptation and the entry point.
#include "app/AppDelegate.h"

#include <memory>

#include "app/SplaceScreen.h"
#include "app/globals.h"
#include "app/store_keys.h"
#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"
#include "bridge/NativeMethods.h"
#include "host/host.h"

namespace {

// Fits the upright 640 x 1136 canvas to the window, starts the game and carries it through pauses
// until teardown. The fit is worked out from the window size alone, then published in the globals
// and handed to the director. Launch must do this before it builds the splash scene, whose layout
// reads the published view size. One process-wide pointer owns the delegate: the entry point fills
// it and the teardown empties it.
std::unique_ptr<AppDelegate> g_delegate;

}  // namespace

Screen_Adaptation Compute_Screen_Adaptation(eng::Size window) {
    Screen_Adaptation a;
    // A minimised start can report a zero dimension: count it as the design one.
    if (window.width <= 0) window.width = kDesignWidth;
    if (window.height <= 0) window.height = kDesignHeight;
    a.window = window;
    a.designScale = kDesignWidth / kDesignHeight;
    a.deviceScale = window.width / window.height;
    // Both scales are width over height, so a window narrower in shape than the canvas (about
    // 0.563) counts as taller. At 1080 x 2340 the scale is 0.462, the view becomes 640 x 1387 and
    // layerY about 125.
    bool taller = a.designScale >= a.deviceScale;
    if (taller) a.view.height = kDesignWidth / window.width * window.height;
    else a.view.width = kDesignHeight / window.height * window.width;

    if (window.width < window.height) {
        a.screen = {kDesignWidth, kDesignHeight};
        if (taller) {
            a.tall = true;
            a.layerY = (a.view.height - kDesignHeight) * 0.5f;
            a.policy = eng::ResolutionPolicy::FixedWidth;
            a.view.width = kDesignWidth;
            // A 1080 x 1920 window has a view height of about 1138, below the limit of 1171, and
            // keeps 0.
            if (a.view.height > kDesignHeight + 35) a.longDiff = 40;
        } else {
            // Upright but wider than the canvas: 1536 x 2048 gives a view width of 852 and a
            // layerX of 106.
            a.pad = true;
            a.layerX = (a.view.width - kDesignWidth) * 0.5f;
            a.policy = eng::ResolutionPolicy::FixedHeight;
            a.view.height = kDesignHeight;
        }
    } else {
        // Square windows land here too. Width over height is at least 1, so `taller` is false and
        // view.width is already computed: about 2020 for 1920 x 1080.
        a.screen = {kDesignHeight, kDesignWidth};
        a.tall = true;
        a.layerX = (a.view.width - kDesignWidth) * 0.5f;
        a.policy = eng::ResolutionPolicy::FixedHeight;
        a.view.height = kDesignHeight;
    }
    return a;
}

void Apply_Screen_Adaptation(const Screen_Adaptation& a) {
    CurscreenSize = a.window;
    deviceResolutionSize = a.window;
    designResolutionScale = a.designScale;
    deviceResolutionScale = a.deviceScale;
    ViewResolutionSize = a.view;
    screenSize = a.screen;
    GameLayerPositionX = a.layerX;
    GameLayerPositionY = a.layerY;
    if (a.longDiff != 0) LongdeviceScaleYDiff = a.longDiff;
    if (a.pad) isPad = true;
    if (a.tall) isiPhoneX = true;
}

AppDelegate::~AppDelegate() {
    // g_delegate is a static, so it can outlive the engine at process exit; audio is reached only
    // while the engine exists.
    if (eng::Engine::exists()) eng::audio().end();
}

void AppDelegate::initContextAttributes() {
    eng::ContextAttributes attributes;
    attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    attributes.multisamples = 0;
    eng::setContextAttributes(attributes);
}

void Adapt_Screen_To_Window(eng::Size window) {
    eng::Director& director = eng::director();
    director.setFrameSize(window);
    Screen_Adaptation a = Compute_Screen_Adaptation(window);
    // Publishing only ever turns these on: a window that changed shape starts from none.
    isPad = isiPhoneX = false;
    LongdeviceScaleYDiff = 0;
    Apply_Screen_Adaptation(a);
    // The canvas stays upright even for a landscape window; only the policy changes with the
    // shape.
    director.setDesignResolutionSize(kDesignWidth, kDesignHeight, a.policy);
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director& director = eng::director();
    if (!director.hasView()) director.createView("Quillor");
    director.setAnimationInterval(1.0f / 60);
    Adapt_Screen_To_Window(director.getFrameSize());

    NativeAdNetwork::getInstance();
    NativeAdNetwork::AllLoadAd();
    NativeAdNetwork::getInstance();
    NativeAdNetwork::AndroidBannerAdLoad();
    NativeAdNetwork::getInstance();
    NativeAdNetwork::AndroidRewardAdLoad();
    director.setContentScaleFactor(1);
    NativeBridge::SetUserDefaultFloat(store_key::AdScale, 1.0f);
    isAndroid = true;
    director.runWithScene(SplaceScreen::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::director().stopAnimation();
    eng::director().pause();
    eng::audio().setBackgroundMusicVolume(kBackgroundVolume);
    eng::audio().setEffectsVolume(kBackgroundVolume);
}

void AppDelegate::applicationWillEnterForeground() {
    eng::director().startAnimation();
    eng::director().resume();
    // A switch that is off leaves its channel at kBackgroundVolume, the level set on the way to
    // the background.
    if (MUSIC) eng::audio().setBackgroundMusicVolume(kMusicVolumeOn);
    if (SFX) eng::audio().setEffectsVolume(kEffectsVolumeOn);
}

extern "C" void quillor_app_init(void* jniEnv) {
    eng::logPrint(eng::LogPriority::Debug, "main", "quillor_app_init");
    Install_Native_Methods();
    // Destroying the old delegate first lets its destructor end the audio before the new one
    // exists; plain assignment would construct the new one first.
    g_delegate.reset();
    g_delegate = std::make_unique<AppDelegate>();
}

// Ownership stays with g_delegate, so the pointer dangles after the next quillor_app_init or
// End_Game_Process.
AppDelegate* Current_App_Delegate() { return g_delegate.get(); }

void End_Game_Process() {
    // Goes first because the destructor still uses the engine's audio.
    g_delegate.reset();
    NativeAdNetwork::destroyInstance();
    NativeBridge::destroyInstance();
    NativeAdNetwork::setWallClock(nullptr);
    resetAdGlobals();
    resetGlobals();
}
