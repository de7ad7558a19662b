// The main-thread queue: tasks posted from other threads run on the main thread during a frame,
// each once, in the order each thread posted them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/engine_fixture.h"

using namespace eng;

namespace {

// Frames are stepped while the four workers are still posting, so the queue is filled and drained
// at the same time. Each thread has its own list in seen, because order is promised per thread and
// not between threads.
TEST_F(EngineTest, TasksFromOtherThreadsRunOnTheMainThreadInOrder) {
    runScene();
    constexpr int kThreads = 4, kTasks = 2000;
    const std::thread::id mainId = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads);  // touched by the main thread only
    std::atomic<int> offMain{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i) {
                // t and i are captured by value because the task may run after the loop has moved
                // on or the worker has ended.
                engine.mainQueue().post([&, t, i] {
                    if (std::this_thread::get_id() != mainId) ++offMain;
                    seen[t].push_back(i);
                });
            }
            ++done;
        });
    }
    while (done.load() < kThreads) frames(1);
    for (auto& th : threads) th.join();
    // A worker's last post may land after the loop's final frame has drained the queue; this frame
    // runs what is left.
    frames(1);
    EXPECT_EQ(offMain.load(), 0);
    EXPECT_EQ(engine.mainQueue().pending(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kTasks));
        for (int i = 0; i < kTasks; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

TEST_F(EngineTest, TaskPostedByATaskRunsNextFrame) {
    std::vector<uint64_t> ranAt;
    engine.mainQueue().post([&] {
        ranAt.push_back(engine.director().getFrameCount());
        engine.mainQueue().post([&] { ranAt.push_back(engine.director().getFrameCount()); });
    });
    frames(3);
    // The nested post waits for the next frame, so a task that reposts itself cannot hold up a
    // frame.
    EXPECT_EQ(ranAt, (std::vector<uint64_t>{0, 1}));
}

TEST_F(EngineTest, QueueRunsAfterTheFramesTimers) {
    Scene* s = runScene();
    std::vector<std::string> order;
    // The timer has delay 0, so both callbacks are ready in the same frame.
    s->scheduleOnce([&] { order.push_back("timer"); }, 0, "t");
    engine.mainQueue().post([&] { order.push_back("host callback"); });
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "host callback"}));
}

}  // namespace
