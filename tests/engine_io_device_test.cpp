// Device services reach the backend and are recorded; the debug log formats, tags and keeps
// its lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/device.h"

namespace {

// Checks that device requests are both passed to a backend and kept in the device's own lists, and
// that the log and `format` produce the expected text. The backend here stores each request and
// answers `openURL` with `canOpen`, which a test can flip to act out a refusal. The log tests use
// process-wide state, so they clear it before they start.
class RecordingBackend : public eng::Backend {
public:
    const char* name() const override { return "recording"; }
    void vibrate(float seconds) override { vibrated.push_back(seconds); }
    bool openURL(const std::string& url) override {
        opened.push_back(url);
        return canOpen;
    }
    std::vector<float> vibrated;
    std::vector<std::string> opened;
    bool canOpen = true;
};

TEST(Device, VibrationAndURLsReachTheBackendAndAreRecorded) {
    RecordingBackend backend;
    eng::Device device(&backend);
    device.vibrate(0.25f);
    device.vibrate(1.0f);
    EXPECT_TRUE(device.openURL("https://example.org/a"));
    backend.canOpen = false;
    EXPECT_FALSE(device.openURL("market://details?id=x"));
    EXPECT_EQ(backend.vibrated, (std::vector<float>{0.25f, 1.0f}));
    EXPECT_EQ(device.vibrations(), backend.vibrated);
    EXPECT_EQ(device.openedURLs(), backend.opened);
    // The refused address counts too: a request is recorded whatever the backend answers.
    ASSERT_EQ(device.openedURLs().size(), 2u);
}

// With no backend, opening reports failure, but a vibration is still recorded.
TEST(Device, WithoutBackendURLsCannotOpen) {
    eng::Device device(nullptr);
    EXPECT_FALSE(device.openURL("https://example.org"));
    device.vibrate(0.1f);
    EXPECT_EQ(device.vibrations().size(), 1u);
}

TEST(Log, LinesKeepPriorityTagAndFormattedText) {
    eng::clearLog();
    eng::logPrint(eng::LogPriority::Info, "ads", "network %d of %s", 3, "list");
    // The short form takes no priority or tag, so the line gets Debug and the default tag.
    eng::log("level %02d moves %.1f", 7, 2.5);
    ASSERT_EQ(eng::logLines().size(), 2u);
    EXPECT_EQ(eng::logLines()[0].priority, eng::LogPriority::Info);
    EXPECT_EQ(eng::logLines()[0].tag, "ads");
    EXPECT_EQ(eng::logLines()[0].text, "network 3 of list");
    EXPECT_EQ(eng::logLines()[1].priority, eng::LogPriority::Debug);
    EXPECT_EQ(eng::logLines()[1].tag, "quillor");
    EXPECT_EQ(eng::logLines()[1].text, "level 07 moves 2.5");
}

// Writing 10050 lines against a limit of 10000 drops the oldest 50, numbered 0 to 49, so the first
// one left reads "50".
TEST(Log, KeepsOnlyTheLastTenThousandLines) {
    eng::clearLog();
    for (int i = 0; i < 10050; ++i) eng::logPrint(eng::LogPriority::Verbose, "t", "%d", i);
    ASSERT_EQ(eng::logLines().size(), 10000u);
    EXPECT_EQ(eng::logLines().front().text, "50");
    EXPECT_EQ(eng::logLines().back().text, "10049");
    eng::clearLog();
    EXPECT_TRUE(eng::logLines().empty());
}

TEST(Format, LongResultsAreNotCut) {
    // With the brackets the result is 5002 characters long, which a small fixed buffer would cut
    // short.
    std::string big(5000, 'x');
    EXPECT_EQ(eng::format("[%s]", big.c_str()), "[" + big + "]");
    EXPECT_EQ(eng::format("Main_Level_%d", 137), "Main_Level_137");
    EXPECT_EQ(eng::format("%s", ""), "");
}

}  // namespace
