// The main-thread queue: what is queued runs once, in queue order, in the next frame's pass;
// what an action queues runs in the same pass; an action that throws is logged and the others
// still run; actions queued from other threads while passes run are neither lost nor run twice.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Services.h"
#include "Engine/Core/Log.h"
#include "Engine/Scene/Runtime.h"
#include "Zarn_MainLibrary/Library/Manager/MainThread/MainThreadMgr.h"
#include "tests/support/RunFrames.h"

namespace {

using Zarn::MainThreadMgr;

class MainThreadMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::Services::Restart();
        // The queue is made after the restart, so it belongs to the fresh runtime whose Step
        // drives its passes.
        queue = &MainThreadMgr::Create();
    }
    void TearDown() override
    {
        Engine::Services::Restart();
        // The static pointer is cleared by hand, so that nothing after the test reaches the queue
        // of the finished run.
        MainThreadMgr::I = nullptr;
    }

    MainThreadMgr* queue = nullptr;
    std::vector<std::string> ran;
};

TEST_F(MainThreadMgrTest, QueuedActionsRunOnceInQueueOrderInTheNextPass)
{
    queue->Invoke([&] { ran.push_back("a"); });
    queue->Invoke([&] { ran.push_back("b"); });
    EXPECT_TRUE(ran.empty()) << "nothing runs before the frame's pass";
    Engine::Runtime::I().Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    Engine::Runtime::I().Step();
    EXPECT_EQ(ran.size(), 2u) << "the pass emptied the queue";
}

TEST_F(MainThreadMgrTest, AnActionQueuedByARunningActionRunsInTheSamePassAfterTheOthers)
{
    // While a runs, b is already queued, so a2 goes behind b, and a3 goes behind a2 when that
    // runs. The pass goes on until the queue is empty, so one Step gives a, b, a2, a3.
    queue->Invoke([&] {
        ran.push_back("a");
        queue->Invoke([&] {
            ran.push_back("a2");
            queue->Invoke([&] { ran.push_back("a3"); });
        });
    });
    queue->Invoke([&] { ran.push_back("b"); });
    Engine::Runtime::I().Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "a2", "a3"}));
}

TEST_F(MainThreadMgrTest, AnActionThatThrowsIsLoggedAndEveryOtherRunsExactlyOnce)
{
    Engine::LogCapture log;
    queue->Invoke([&] { ran.push_back("a"); });
    queue->Invoke([&] {
        ran.push_back("bad");
        throw std::runtime_error("the action failed");
    });
    queue->Invoke([&] { ran.push_back("c"); });
    // An empty action is passed over: the log below holds one exception, the thrown one, and none
    // for this.
    queue->Invoke(nullptr);
    Engine::Runtime::I().Step();
    // A second pass would show an action that stayed in the queue after the exception.
    Engine::Runtime::I().Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "bad", "c"}));
    ASSERT_EQ(log.Count(Engine::LogType::Exception), 1u);
    EXPECT_TRUE(log.Contains("the action failed"));
}

TEST_F(MainThreadMgrTest, ActionsFromOtherThreadsAreNeitherLostNorRunTwice)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 2000;
    // Each producer has a list of its own, so order can be checked per thread; the order between
    // threads is left open. The lists need no lock because the actions run in the passes, not on
    // the producers.
    std::vector<std::vector<int>> seen(Threads);
    std::atomic<int> total{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < Threads; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i)
                queue->Invoke([&, t, i] {
                    seen[t].push_back(i);
                    ++total;
                });
        });
    // Passes run while the producers queue.
    EXPECT_TRUE(TestSupport::RunFramesUntil(100000, [&] { return total == Threads * PerThread; },
                                            std::chrono::milliseconds(0)));
    // The check above does not end the test when it fails, so the threads are joined in either
    // case; destroying one that is still joinable would end the process.
    for (auto& p : producers)
        p.join();
    // One more pass brings out any action left for a second run, which would push a list past
    // 2000.
    Engine::Runtime::I().Step();
    for (int t = 0; t < Threads; ++t) {
        // The size is asserted before the loop reads by index, so a lost action fails here instead
        // of reading past the end.
        ASSERT_EQ(seen[t].size(), size_t(PerThread)) << "thread " << t;
        for (int i = 0; i < PerThread; ++i)
            ASSERT_EQ(seen[t][i], i) << "thread " << t << " in its order";
    }
}

} // namespace
