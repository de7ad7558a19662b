// The application delegate: the launch hook (screen adaptation, ad preloads, first scene), the
// background and foreground hooks, and the native entry point that creates the delegate.
// Depends on the engine, NativeBridge and NativeAdNetwork.
#pragma once
#include "engine/director.h"
#include "engine/engine.h"

// The fit of the 640 x 1136 design canvas onto a window, decided from the window size alone.
struct Screen_Adaptation {
    eng::Size window;            // as reported (a zero dimension counted as the design one)
    eng::Size view{640, 1136};   // ViewResolutionSize
    eng::Size screen;            // screenSize
    float designScale = 0, deviceScale = 0;
    float layerX = 0, layerY = 0;  // GameLayerPositionX / Y
    float longDiff = 0;            // LongdeviceScaleYDiff
    bool pad = false, tall = false;  // isPad, isiPhoneX
    eng::ResolutionPolicy policy = eng::ResolutionPolicy::FixedWidth;
};
Screen_Adaptation Compute_Screen_Adaptation(eng::Size window);
// Publishes an adaptation in the globals.
void Apply_Screen_Adaptation(const Screen_Adaptation& a);
// The director's window and design resolution and the globals, adapted to `window`: the
// launch does it once; a host whose window changes shape (a browser's) does it again, and
// screens built afterwards take the new shape.
void Adapt_Screen_To_Window(eng::Size window);

class AppDelegate : public eng::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override;  // shuts the audio engine down
    void initContextAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// The native entry point the host glue calls with its JNI environment once the library is
// loaded: installs the native callbacks and creates the delegate (replacing an earlier one).
extern "C" void quillor_app_init(void* jniEnv);

// The delegate the entry point created, or null.
AppDelegate* Current_App_Delegate();

// Ends everything a process would lose: the delegate, the two singletons and every global
// (the simulator's restart, tests). The engine must still exist; the store is not touched.
void End_Game_Process();
