// Host callbacks against the running game from many threads at once: a rewarded video reported
// done by every thread, again and again (paid once), late callbacks after the popup that asked
// closed and after the scene changed (nothing paid, nothing broken). The main thread keeps running
// frames meanwhile, as the game would. Built under ThreadSanitizer by the tsan preset.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/store_keys.h"
#include "engine/engine.h"
#include "sim/simulator.h"

namespace {

class CallbackStorm : public ::testing::Test {
protected:
    sim::Simulator s{{QUILLOR_ASSETS_DIR, "", nullptr}};

    void script(const char* text) {
        sim::ParseResult p = sim::parseScript(text, s.launched());
        ASSERT_TRUE(p.ok()) << p.error;
        std::ostringstream sink;
        sim::Outcome o = s.run(p.commands, sink);
        ASSERT_EQ(o.status, 0) << o.message;
    }
    int coins() const { return eng::store().getIntegerForKey(store_key::Coin_Count); }

    // Every thread delivers every callback `repeat` times, all threads at once, while the main
    // thread runs frames until they are done and a second more.
    void storm(const std::vector<std::pair<std::string, std::vector<host::Value>>>& calls, int threads, int repeat) {
        std::atomic<int> ready{0}, finished{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                ++ready;
                while (!go) std::this_thread::yield();
                for (int i = 0; i < repeat; ++i)
                    for (const auto& [name, args] : calls) EXPECT_TRUE(host::deliver(name, args)) << name;
                ++finished;
            });
        while (ready < threads) std::this_thread::yield();
        go = true;
        while (finished < threads) script("advance 0.016\n");
        for (auto& t : pool) t.join();
        script("advance 1\n");
    }
};

TEST_F(CallbackStorm, RewardPaidOnceHoweverOftenAndLateCallbacksChangeNothing) {
    // Level 1 won, the bonus video asked for from the level-complete popup.
    script(R"(host internetConnected true
host showRewardAd true
launch
advance 5.2
tap-node 1/101
advance 2.2
swipe-block 3 right
advance 2
swipe-block 1 up
advance 2
swipe-block 2 up
advance 3
expect popups.0 == 6471
callback ISRewardAdsAvalable true
tap-node 1/6471/103
advance 0.5
expect host_calls.-1.method == "showRewardAd"
)");
    const int before = coins();

    // Paid twice by each of eight threads, fifty times over: one payment of 100.
    storm({{"rewardAdShowDone", {}}}, 8, 50);
    EXPECT_EQ(coins(), before + 100);

    // Late, after the popup closed and the next level started.
    script("tap-node 1/6471/102\nadvance 2.5\nexpect scene == \"Play_Area_Demo\"\nexpect play.labels.level == \"2\"\n");
    const int onLevel2 = coins();
    storm({{"rewardAdShowDone", {}}, {"rewardAdShowFailed", {int32_t{2}}}, {"fulladClose", {}}}, 6, 20);
    EXPECT_EQ(coins(), onLevel2);
    script("expect scene == \"Play_Area_Demo\"\nexpect play.labels.level == \"2\"\nexpect popups.length == 0\n");

    // Late again after the scene changed to home, mixed with the other callbacks out of order.
    script("key back\nadvance 1\n");
    const std::string scene = s.state()["scene"].dump();
    ASSERT_EQ(scene, "\"Main_Screen\"");
    const int atHome = coins();
    storm({{"rewardAdShowDone", {}},
           {"bannerAdNotShow", {}},
           {"ISRewardAdsAvalable", {false}},
           {"soundOff", {}},
           {"soundOn", {}},
           {"rewardAdShowDone", {}}},
          6, 20);
    EXPECT_EQ(coins(), atHome);
    EXPECT_EQ(s.state()["scene"].dump(), scene);
    // The game still plays: home's play button starts the level it stands at, and a swipe along
    // a block's axis spends a move there.
    script("advance 1\ntap-node 1/101\nadvance 2.5\nexpect scene == \"Play_Area_Demo\"\n"
           "expect play.labels.level == \"2\"\nexpect popups.length == 0\n");
    const nlohmann::json play = s.state()["play"];
    ASSERT_FALSE(play["blocks"].empty());
    const int moves = play["Total_Moves"].get<int>();
    const std::string along = play["blocks"][0]["axis"].get<int>() == 1 ? "up" : "right";
    script(("swipe-block 1 " + along + "\nadvance 1.5\n").c_str());
    EXPECT_EQ(s.state()["play"]["Total_Moves"].get<int>(), moves - 1);
}

}  // namespace
