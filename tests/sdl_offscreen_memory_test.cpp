// The desktop backend under SDL's offscreen video driver (EGL, no window system): the game on its
// heaviest board, drawing frames as fast as it can, must hold its memory flat. There the buffer
// swap neither flushes nor waits, and frames used to pile up inside the GL driver (hundreds of
// megabytes in a few hundred frames). Its own process: the driver is chosen once, at start-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/globals.h"
#include "app/store_keys.h"
#include "engine/engine.h"
#include "engine/sdl/sdl_backend.h"
#include "play/Play_Area_Demo.h"
#include "tests/heaviest_level.h"

namespace {

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

TEST(SdlOffscreenMemory, HeaviestBoardDrawnAsFastAsItCanStaysFlat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine: resident size says nothing here";
#endif
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::SdlOptions o;
    o.frame = o.window = {450, 800};
    o.vsync = false;
    o.pace = false;
    o.audio = false;
    auto* backend = new eng::SdlBackend(o);
    ASSERT_TRUE(backend->ok()) << "the offscreen video driver did not start: " << backend->error();
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(backend->renderer(), &info), 0);
    ASSERT_EQ(std::string(info.name).rfind("opengl", 0), 0u) << "renderer " << info.name << ": EGL was not used";
    eng::Engine engine(std::unique_ptr<eng::Backend>(backend), std::make_unique<eng::MemoryStore>());
    engine.files().addSearchPath(QUILLOR_ASSETS_DIR);
    quillor_app_init(nullptr);
    engine.setApplication(Current_App_Delegate());
    Current_App_Delegate()->applicationDidFinishLaunching();
    const int level = heaviestShippedLevel();
    eng::store().setIntegerForKey(store_key::Count_Level, level);
    eng::store().setIntegerForKey(store_key::Display_Level, level);
    engine.director().replaceScene(Play_Area_Demo::createScene());

    // By frame 120 the board is set up and every picture it shows is a texture.
    for (int i = 0; i < 120; ++i) engine.director().stepFrame();
    const double settled = residentMb();
    double peak = settled;
    int peakFrame = 120;
    for (int i = 121; i <= 480; ++i) {
        engine.director().stepFrame();
        const double now = residentMb();
        if (now > peak) peak = now, peakFrame = i;
    }
    EXPECT_LT(peak - settled, 24.0) << "level " << level << ": " << settled << " MB at frame 120, " << peak
                                    << " MB at frame " << peakFrame;
    engine.setApplication(nullptr);
    End_Game_Process();
}

}  // namespace
