// The game's sounds made in the browser: the asset generator's own recipes (tools/assets/
// sound_synth.h), compiled to wasm and run in a worker (sound_worker.js), so the page downloads a
// few kilobytes of recipe instead of half a megabyte of MP3. Each sound comes out as a WAVE file
// of the samples the desktop's MP3 was encoded from, under the game's own file name.
#include <emscripten/emscripten.h>

#include <string>

#include "tools/assets/sound_synth.h"

namespace {
std::string made;  // the last sound made, alive until the next call
}

extern "C" {

EMSCRIPTEN_KEEPALIVE int quillor_sound_count() { return static_cast<int>(sound_synth::recipes().size()); }

EMSCRIPTEN_KEEPALIVE const char* quillor_sound_name(int i) {
    const auto& all = sound_synth::recipes();
    return i >= 0 && i < static_cast<int>(all.size()) ? all[i].name.c_str() : "";
}

// Makes sound i; its bytes stay at quillor_sound_bytes() until the next call.
EMSCRIPTEN_KEEPALIVE int quillor_sound_make(int i) {
    const auto& all = sound_synth::recipes();
    if (i < 0 || i >= static_cast<int>(all.size())) return 0;
    made = sound_synth::wavBytes(sound_synth::samples(all[i]));
    return static_cast<int>(made.size());
}

EMSCRIPTEN_KEEPALIVE const char* quillor_sound_bytes() { return made.data(); }

}  // extern "C"
