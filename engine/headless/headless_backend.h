// The headless backend: no window and no sound. Draws nothing, reports a window size set by its
// user, and answers openURL as told. Everything the game asks for is still recorded by the
// engine's Audio and Device, and pictures and fonts are measured from the real files.
#pragma once
#include "engine/backend.h"

namespace eng {

class HeadlessBackend : public Backend {
public:
    const char* name() const override { return "headless"; }
    bool openURL(const std::string& url) override { return urlsOpen_; }
    void setURLsOpen(bool open) { urlsOpen_ = open; }

private:
    bool urlsOpen_ = true;
};

}  // namespace eng
