// The routine manager: root slots, next-frame timing around the late-update swap, StopAll,
// handles, and the errors of running without a manager.
#include "Engine/Services.h"
#include "TaskTestSupport.h"

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineManagerBehavior.h"

namespace TaskTests {
namespace {

CTask<> Ticks(std::vector<int>* frames, int count)
{
    for (int i = 0; i < count; ++i) {
        co_await RoutineBase::WaitForNextFrame();
        frames->push_back(Frame());
    }
}

CTask<> Done() { co_return; }

CTask<> OneFrame()
{
    co_await RoutineBase::WaitForNextFrame();
}

} // namespace

// A wait made before the manager's late-update swap wakes in the next frame's update; one
// made after it wakes a frame later.
TEST_F(TaskTest, NextFrameWakeDependsOnTheSideOfTheSwap)
{
    enum class Where { Start, Update, LateUpdateAfterSwap, BetweenFrames };
    struct Case {
        const char* name;
        Where where;
        int firstWakeAfter;  // frames after the frame in (or after) which the wait was made
    };
    const Case cases[] = {
        {"component Start", Where::Start, 1},
        {"component Update", Where::Update, 1},
        {"LateUpdate after the swap", Where::LateUpdateAfterSwap, 2},
        {"between frames", Where::BetweenFrames, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> frames;
        int made = -1;
        auto run = [&] {
            made = Frame();
            CTaskExtension::Run(Ticks(&frames, 3));
        };
        Hook& hook = AddHook();
        switch (c.where) {
        case Where::Start: hook.onStart = run; break;
        case Where::Update: hook.onUpdate = run; break;
        case Where::LateUpdateAfterSwap: hook.onLateUpdate = run; break;
        case Where::BetweenFrames: Step(); run(); break;
        }
        Step(6);
        int first = made + c.firstWakeAfter;
        // Woken by the manager's update, each later wait is in the next frame: one per frame.
        EXPECT_EQ(frames, (std::vector<int>{first, first + 1, first + 2}));
    }
}

TEST_F(TaskTest, RootSlotsAreReusedFromTheLowest)
{
    CTaskHandle dead = rm().RunHandle(Done());
    EXPECT_TRUE(dead.IsDead()) << "a root that finishes in its first step gives a dead handle";
    EXPECT_EQ(Live(), 1) << "released only by the next update";
    rm().Update();
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(rm().MaxRoot(), -1);

    CTask<> a = OneFrame();
    CTask<> b = OneFrame();
    rm().Run(a);
    rm().Run(b);
    EXPECT_EQ(rm().RootAt(0), a);
    EXPECT_EQ(rm().RootAt(1), b);
    a.Stop();
    rm().Update();
    EXPECT_FALSE(rm().RootAt(0));
    EXPECT_EQ(rm().MaxRoot(), 1);
    CTask<> c = OneFrame();
    rm().Run(c);
    EXPECT_EQ(rm().RootAt(0), c) << "slot 0, not slot 2";
    EXPECT_EQ(rm().RootSlots(), 2u);

    // A root that dies inside the update's resumes is released in that same update.
    rm().Flush();
    rm().Update();
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(rm().MaxRoot(), -1);
}

TEST_F(TaskTest, StopAllStopsEveryRootWithoutAnException)
{
    Engine::LogCapture log;
    StopRecord& first = NewStopRecord();
    StopRecord& second = NewStopRecord();
    rm().Run(OneFrame(), first.Callback());
    rm().Run(OneFrame(), second.Callback());
    CTaskExtension::Run(OneFrame());  // the default callback
    mgr->StopAll();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.withError + second.withError, 0);
    EXPECT_TRUE(log.Entries().empty()) << "the default callback ignores a stop without an exception";
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(rm().MaxRoot(), 2) << "lowered by the next update";
    rm().Update();
    EXPECT_EQ(rm().MaxRoot(), -1);
}

TEST_F(TaskTest, DestroyingTheTaskManagerReleasesItsRoots)
{
    StopRecord& stop = NewStopRecord();
    rm().Run(OneFrame(), stop.Callback());
    Engine::SceneObject::DestroyImmediate(&mgr->gameObject());
    EXPECT_EQ(stop.calls, 1);
    EXPECT_EQ(Live(), 0);
    EXPECT_FALSE(CTaskMgr::I);
}

TEST_F(TaskTest, WaiterStoppedBeforeTheUpdateIsSkipped)
{
    std::vector<int> frames;
    CTaskHandle h = rm().RunHandle(Ticks(&frames, 1));
    rm().Flush();
    h.Stop();
    EXPECT_NO_THROW(rm().Update());
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(Live(), 0);
}

TEST_F(TaskTest, HandlesOnNothingFinishedOrReusedTasksDoNothing)
{
    CTaskHandle none;
    EXPECT_TRUE(none.IsDead());
    EXPECT_NO_THROW(none.Stop());

    StopRecord& stop = NewStopRecord();
    CTask<> finished = OneFrame();
    CTaskHandle h = rm().RunHandle(finished, stop.Callback());
    EXPECT_FALSE(h.IsDead());
    rm().Flush();
    rm().Update();  // finishes and is released
    EXPECT_TRUE(h.IsDead());
    EXPECT_EQ(stop.calls, 1);

    CTask<> reuse = OneFrame();
    ASSERT_EQ(reuse.Routine(), finished.Routine());
    rm().Run(reuse);
    h.Stop();
    EXPECT_FALSE(reuse.IsDead()) << "the handle names the old use only";
}

// An exception from a stop callback leaves Update at once; the waiters not yet resumed are
// resumed by a later update, and the roots are compacted then.
TEST_F(TaskTest, ExceptionEscapingAResumeLeavesTheUpdate)
{
    std::vector<int> frames;
    rm().Run(OneFrame(), [](std::exception_ptr) { throw std::runtime_error("callback failed"); });
    rm().Run(Ticks(&frames, 1));
    rm().Flush();
    EXPECT_THROW(rm().Update(), std::runtime_error);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(rm().MaxRoot(), 1) << "not compacted in that update";
    rm().Flush();
    rm().Update();
    EXPECT_TRUE(frames.empty()) << "the leftovers went back through the swap";
    rm().Flush();
    rm().Update();
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(rm().MaxRoot(), -1);
    EXPECT_EQ(Live(), 0);
}

TEST_F(TaskTest, RunningWithoutATaskManagerOrOutsideABodyIsAClearError)
{
    Engine::Services::Restart();  // destroys "__Manager__" and the task manager
    ASSERT_FALSE(CTaskMgr::I);
    CTask<> task = Done();
    try {
        CTaskExtension::Run(task);
        ADD_FAILURE() << "Run without a task manager must fail";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("task manager"), std::string::npos) << e.what();
    }
    EXPECT_THROW(CTaskExtension::RunHandle(task), std::logic_error);
    RoutineBase::Release(task.Routine());

    try {
        (void)RoutineBase::WaitForNextFrame();
        ADD_FAILURE() << "WaitForNextFrame outside a body must fail";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("inside a task body"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Live(), 0) << "the failed calls made nothing";
}

// The update scans the root slots after it has resumed the waiters, so a root run by a
// resumed body and dead at once is released in that same update.
TEST_F(TaskTest, UpdateReleasesRootsThatDiedWhileItResumedWaiters)
{
    auto body = [](RoutineManager* manager) -> CTask<> {
        co_await RoutineBase::WaitForNextFrame();
        manager->Run(Done());  // slot 1, dead when Run returns
    };
    rm().Run(body(&rm()));
    rm().Flush();
    rm().Update();
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(rm().MaxRoot(), -1);
}

// The manager as a free-standing component: its own roots, its own frame timing, stop
// callbacks passed through, and its roots released when it is destroyed.
TEST_F(TaskTest, FreeStandingManagerComponentRunsItsOwnRoots)
{
    auto& behavior = Engine::SceneObject::Create("routines").AddComponent<RoutineManagerBehavior>();
    std::vector<int> frames;
    StopRecord& ticks = NewStopRecord();
    AddHook().onStart = [&] { behavior.Run(Ticks(&frames, 2), ticks.Callback()); };
    Step(4);
    EXPECT_EQ(frames, (std::vector<int>{1, 2}));
    EXPECT_EQ(ticks.calls, 1);
    EXPECT_EQ(rm().RootSlots(), 0u) << "the task manager took no part";

    StopRecord& failed = NewStopRecord();
    auto failing = []() -> CTask<> {
        throw std::runtime_error("first step");
        co_return;
    };
    CTaskHandle h = behavior.RunHandle(failing(), failed.Callback());
    EXPECT_TRUE(h.IsDead()) << "a root that fails in its first step gives a dead handle";
    EXPECT_EQ(failed.what, "first step");

    StopRecord& pending = NewStopRecord();
    behavior.Run(OneFrame(), pending.Callback());
    Engine::SceneObject::DestroyImmediate(&behavior.gameObject());
    EXPECT_EQ(pending.calls, 1);
    EXPECT_EQ(pending.withError, 0);
    EXPECT_EQ(Live(), 0);
}

} // namespace TaskTests
