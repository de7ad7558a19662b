// The headless backend: records each call as one text line and counts what it would draw.
#include "engine/headless/headless_backend.h"

#include <cstdio>

#include "engine/engine.h"

namespace eng {
namespace {

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

void HeadlessBackend::record(std::string line) {
    // A long simulator run must not grow without bound: keep the latest 100000 calls.
    if (calls_.size() >= 100000) calls_.erase(calls_.begin(), calls_.begin() + 50000);
    calls_.push_back(std::move(line));
}

void HeadlessBackend::musicPlay(const std::string& path, bool loop) {
    record("musicPlay " + path + " loop=" + (loop ? "1" : "0"));
}
void HeadlessBackend::musicStop() { record("musicStop"); }
void HeadlessBackend::musicSetVolume(float v) { record("musicSetVolume " + number(v)); }
void HeadlessBackend::effectPlay(unsigned id, const std::string& path, bool loop, float gain) {
    record("effectPlay " + std::to_string(id) + " " + path + " loop=" + (loop ? "1" : "0") + " gain=" + number(gain));
}
void HeadlessBackend::effectStop(unsigned id) { record("effectStop " + std::to_string(id)); }
void HeadlessBackend::effectsSetVolume(float v) { record("effectsSetVolume " + number(v)); }
void HeadlessBackend::audioEnd() { record("audioEnd"); }
void HeadlessBackend::vibrate(float seconds) { record("vibrate " + number(seconds)); }

bool HeadlessBackend::openURL(const std::string& url) {
    record("openURL " + url + (urlsOpen_ ? " ok" : " refused"));
    return urlsOpen_;
}

void HeadlessBackend::present(Engine& engine) {
    collectDrawList(engine.director().getDrawnScene(), list_);
    ++presents_;
    clock_ += kTicksPerFrame;
}

}  // namespace eng
