// The host interface: signatures, argument checks of delivered callbacks, callbacks that
// arrive before the engine exists, and callbacks from many threads at once, which must change
// game state only when the main thread drains its queue.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/main_queue.h"
#include "host/host.h"
#include "host/scripted/scripted_host.h"

namespace {

// Pins down the contract between a host that calls in by method name and a game that changes state
// on its main thread. deliver() finds the method in the table given to setNativeMethods and checks
// the arguments against its signature; it then posts the handler to the attached MainQueue, where
// drain() runs it, or calls an answer function at once. Calls from game to host go through
// callBool and callVoid to the host that setHost installed. Table, queue and host are shared by
// the whole process, so tests that set them also clear them.
TEST(HostSignature, Table) {
    struct Case { const char* sig; bool ok; const char* params; char ret; };
    const Case cases[] = {
        {"()V", true, "", 'V'},
        {"()Z", true, "", 'Z'},
        {"(I)V", true, "I", 'V'},
        {"(Z)V", true, "Z", 'V'},
        {"(Ljava/lang/String;)V", true, "S", 'V'},
        {"()Ljava/lang/String;", true, "", 'S'},
        {"(ILjava/lang/String;Z)I", true, "ISZ", 'I'},
        {"(J)V", false, "", 'V'},
        {"()", false, "", 'V'},
        {"V", false, "", 'V'},
        {"(Ljava/lang/Object;)V", false, "", 'V'},
        {"(I", false, "", 'V'},
    };
    for (const Case& c : cases) {
        std::string params;
        char ret = 'V';
        ASSERT_EQ(host::parseSignature(c.sig, params, ret), c.ok) << c.sig;
        if (c.ok) {
            EXPECT_EQ(params, c.params) << c.sig;
            EXPECT_EQ(ret, c.ret) << c.sig;
        }
    }
}

class DeliverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An entry has either a handler to run later or an answer function to run at once, with
        // nullptr in the other place. The handlers read a[0] without a check of their own, so they
        // depend on deliver() having matched the arguments first.
        host::setNativeMethods({
            {"VireoActivity", "count", "()V", [this](const std::vector<host::Value>&) { ++count; }, nullptr},
            {"VireoActivity", "setFlag", "(Z)V", [this](const std::vector<host::Value>& a) { flag = std::get<bool>(a[0]); }, nullptr},
            {"VireoActivity", "code", "(I)V", [this](const std::vector<host::Value>& a) { codes.push_back(std::get<int32_t>(a[0])); }, nullptr},
            {"VireoActivity", "name", "()Ljava/lang/String;", nullptr, [] { return host::Value(std::string("id")); }},
        });
    }
    void TearDown() override {
        // The global table holds lambdas that capture this, and the queue is a member, so both
        // links are cut before the fixture dies.
        host::detachMainQueue();
        host::setNativeMethods({});
    }
    eng::MainQueue queue;
    int count = 0;  // touched only by tasks the main thread runs
    bool flag = false;
    std::vector<int> codes;
};

TEST_F(DeliverTest, ArgumentsMustFitTheSignature) {
    host::attachMainQueue(&queue);
    struct Case { const char* name; std::vector<host::Value> args; bool ok; };
    // Nothing is converted: the integer 1 does not pass for a bool, nor the text "2" for an
    // integer.
    const Case cases[] = {
        {"count", {}, true},
        {"count", {true}, false},
        {"setFlag", {true}, true},
        {"setFlag", {int32_t{1}}, false},
        {"setFlag", {}, false},
        {"code", {int32_t{2}}, true},
        {"code", {std::string("2")}, false},
        {"missing", {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(host::deliver(c.name, c.args), c.ok) << c.name;
    // One task for each accepted row (count, setFlag, code); rejected calls leave nothing in the
    // queue.
    EXPECT_EQ(queue.pending(), 3u);
    queue.drain();
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(codes, (std::vector<int>{2}));
}

TEST_F(DeliverTest, ImmediateAnswerRunsOnTheCallersThreadAndPostsNothing) {
    host::attachMainQueue(&queue);
    host::Value answer;
    // The caller needs the value when deliver() returns, so this kind of method cannot wait for a
    // drain.
    ASSERT_TRUE(host::deliver("name", {}, &answer));
    EXPECT_EQ(std::get<std::string>(answer), "id");
    EXPECT_EQ(queue.pending(), 0u);
}

TEST_F(DeliverTest, CallbacksBeforeTheEngineWaitAndKeepTheirOrder) {
    host::deliver("code", {int32_t{1}});
    host::deliver("code", {int32_t{2}});
    // With no queue attached, 1 and 2 are held back rather than dropped.
    EXPECT_EQ(queue.pending(), 0u);
    host::attachMainQueue(&queue);
    // Arrives after attaching and must still line up behind the two held calls.
    host::deliver("code", {int32_t{3}});
    queue.drain();
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3}));
}

TEST_F(DeliverTest, ManyThreadsChangeStateOnlyThroughTheMainThread) {
    host::attachMainQueue(&queue);
    const std::thread::id mainThread = std::this_thread::get_id();
    int offMain = 0;
    // count and offMain are plain ints, which works only because the handler runs inside drain()
    // on this thread; a handler run by a host thread would race on them.
    host::setNativeMethods({{"VireoActivity", "count", "()V", [&](const std::vector<host::Value>&) {
                                 ++count;
                                 if (std::this_thread::get_id() != mainThread) ++offMain;
                             }, nullptr}});
    constexpr int kThreads = 6, kCalls = 500;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&finished] {
            for (int i = 0; i < kCalls; ++i) host::deliver("count", {});
            ++finished;
        });
    // The main thread keeps draining while the host threads deliver, as frames would.
    while (finished < kThreads) queue.drain();
    for (auto& t : threads) t.join();
    // A thread may post its last calls after the loop's last drain and then raise finished, which
    // ends the loop with tasks still queued.
    queue.drain();
    EXPECT_EQ(count, kThreads * kCalls);  // none lost
    EXPECT_EQ(offMain, 0);                // none ran on a host thread
}

TEST(ScriptedHost, AnswersAbsenceAndRecord) {
    host::ScriptedHost h;
    host::setHost(&h);
    EXPECT_FALSE(host::callBool(host::kAppActivity, "showRewardAd", "()Z"));
    h.setAnswer("showRewardAd", true);
    EXPECT_TRUE(host::callBool(host::kAppActivity, "showRewardAd", "()Z"));
    // Being missing wins over the answer set earlier.
    h.setMissing("showRewardAd");
    EXPECT_FALSE(host::callBool(host::kAppActivity, "showRewardAd", "()Z"));
    host::callVoid(host::kAppActivity, "addAnalyticsData1", "(Ljava/lang/String;)V", {std::string("PS_x")});
    auto calls = h.calls();
    // Three callBool calls and one callVoid: a call to a missing method is recorded too, with
    // found false.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[1].found);
    EXPECT_FALSE(calls[2].found);
    EXPECT_EQ(std::get<std::string>(calls[3].args.at(0)), "PS_x");
    // The host is a local variable, so it is uninstalled before it goes out of scope.
    host::setHost(nullptr);
    EXPECT_FALSE(host::callBool(host::kAppActivity, "showRewardAd", "()Z"));  // no host: absent
}

}  // namespace
