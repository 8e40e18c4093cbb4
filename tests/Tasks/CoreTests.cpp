// Routines, task trees, ids, the builder and failures.
#include "TaskTestSupport.h"

#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/Pool.h"

namespace TaskTests {
namespace {

uint64_t g_firstId = 0;

// Runs before any test: the first routine of the process.
class FirstIdEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        CTask<> t = CTask<>::Create();
        g_firstId = t.Id();
        RoutineBase::Release(t.Routine());
    }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new FirstIdEnvironment);

CTask<> LogFramesBody(std::vector<int>* frames)
{
    frames->push_back(Frame());
    co_await RoutineBase::WaitForNextFrame();
    frames->push_back(Frame());
    co_await RoutineBase::WaitForSeconds(0.5f);
    frames->push_back(Frame());
}

CTask<int> Answer(int value, bool* ran = nullptr)
{
    if (ran)
        *ran = true;
    co_return value;
}

CTask<> Forever(int* steps)
{
    for (;;) {
        ++*steps;
        co_await RoutineBase::WaitForNextFrame();
    }
}

CTask<> Throwing(int depth, int* resumed)
{
    if (depth == 0) {
        co_await RoutineBase::WaitForNextFrame();
        throw std::runtime_error("deep failure");
    }
    co_await Throwing(depth - 1, resumed);
    ++*resumed;
}

} // namespace

TEST_F(TaskTest, BodyContinuesAtFramesZeroOneAndThree)
{
    std::vector<int> frames;
    AddHook().onStart = [&] { CTaskExtension::Run(LogFramesBody(&frames)); };
    Step(5);
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 3}));
}

TEST_F(TaskTest, FirstRoutineOfTheProcessHasIdOneAndIdsGrowOnEveryReuse)
{
    EXPECT_EQ(g_firstId, 1u);

    CTask<> first = RoutineBase::Continue();  // outside any body: a bare task without parent
    uint64_t firstId = first.Id();
    RoutineBase::Release(first.Routine());
    CTask<> second = RoutineBase::Continue();
    EXPECT_EQ(second.Routine(), first.Routine()) << "the pool hands the same object out again";
    EXPECT_GT(second.Id(), firstId);

    CTaskHandle stale(second);
    RoutineBase::Release(second.Routine());
    CTask<> third = RoutineBase::Continue();
    ASSERT_EQ(third.Routine(), second.Routine());
    EXPECT_TRUE(stale.IsDead());
    stale.Stop();
    EXPECT_FALSE(third.IsDead()) << "a stale handle never touches the new use";
    RoutineBase::Release(third.Routine());
}

TEST_F(TaskTest, AwaitedTaskThatFinishesAtOnceStaysDeadInChildrenUntilTheStepEnds)
{
    struct Seen {
        int value = 0;
        bool dead = false;
        bool stillChild = false;
        int result = 0;
    } seen;
    CTask<> root;
    auto body = [](Seen* s, CTask<>* self) -> CTask<> {
        CTask<int> child = Answer(42);
        s->value = co_await child;
        s->dead = child.IsDead();
        const auto& kids = self->Routine()->Children();
        s->stillChild = std::find(kids.begin(), kids.end(), child.Routine()) != kids.end();
        s->result = child.GetResult();
    };
    root = body(&seen, &root);
    int before = Live();
    rm().Run(root);
    EXPECT_EQ(seen.value, 42);
    EXPECT_TRUE(seen.dead);
    EXPECT_TRUE(seen.stillChild);
    EXPECT_EQ(seen.result, 42) << "a finished child's result is readable in its awaiter's step";
    EXPECT_TRUE(root.IsDead()) << "the root finished in its first step";
    EXPECT_TRUE(root.Routine()->Children().empty()) << "released at the end of that step";
    EXPECT_EQ(Live(), before) << "child released; the dead root waits for the next update";
    rm().Update();
    EXPECT_EQ(Live(), before - 1);
}

// Releasing a dead child destroys its body, and what the body's frame holds may release a
// sibling: the walk over the children goes on safely, and every object goes back to the pool
// once, whether or not a live child comes first.
TEST_F(TaskTest, ReleaseThatReleasesASiblingLeavesThePoolWhole)
{
    // A parameter of a body lives in its frame until the body is released.
    struct ReleaseOnDestroy {
        RoutineBase** other;
        ReleaseOnDestroy(RoutineBase** o) : other(o) {}
        ReleaseOnDestroy(ReleaseOnDestroy&& from) noexcept : other(std::exchange(from.other, nullptr)) {}
        ~ReleaseOnDestroy()
        {
            if (other && *other)
                RoutineBase::Release(*other);
        }
    };
    auto holder = [](ReleaseOnDestroy) -> CTask<int> { co_return 1; };
    auto parent = [](decltype(holder) makeHolder, bool liveFirst, int* got) -> CTask<> {
        CTask<> live;
        if (liveFirst)
            live = CTask<>::Create();  // never started: alive until the next step
        RoutineBase* sibling = nullptr;
        CTask<int> a = makeHolder(ReleaseOnDestroy(&sibling));
        CTask<int> b = Answer(2);
        sibling = b.Routine();
        *got = co_await a + co_await b;
        // Both are dead here, A ahead of B; the step ends with the wait, and releasing A
        // releases B.
        co_await RoutineBase::WaitForNextFrame();
    };
    for (bool liveFirst : {false, true}) {
        SCOPED_TRACE(liveFirst ? "a live child first" : "the dead ones first");
        int got = 0;
        int before = Live();
        CTaskHandle handle = rm().RunHandle(parent(holder, liveFirst, &got));
        EXPECT_EQ(got, 3);
        EXPECT_EQ(Live(), before + 2 + (liveFirst ? 1 : 0)) << "the root, the wait and the live child";
        handle.Stop();
        rm().Update();
        EXPECT_EQ(Live(), before);
        // An object pushed twice would be handed out twice.
        CTask<int> x = CTask<int>::Create(), y = CTask<int>::Create(), z = CTask<int>::Create();
        EXPECT_NE(x.Routine(), y.Routine());
        EXPECT_NE(y.Routine(), z.Routine());
        EXPECT_NE(x.Routine(), z.Routine());
        for (CTask<int> t : {x, y, z})
            RoutineBase::Release(t.Routine());
    }
}

TEST_F(TaskTest, ResultOfAReleasedTaskIsTheDefault)
{
    CTask<int> child;
    auto body = [](CTask<int>* out) -> CTask<> {
        *out = Answer(7);
        (void)co_await *out;
    };
    rm().Run(body(&child));
    EXPECT_TRUE(child.Routine()->IsIdleInPool());
    EXPECT_EQ(child.Routine()->GetResult(), 0);
}

TEST_F(TaskTest, TaskNeverAwaitedNeverRunsAndIsReleasedAtTheCreatorsNextStep)
{
    bool ran = false;
    CTask<int> made;
    auto body = [](bool* ran, CTask<int>* made) -> CTask<> {
        *made = Answer(1, ran);
        co_await RoutineBase::WaitForNextFrame();
        co_await RoutineBase::WaitForNextFrame();
    };
    rm().Run(body(&ran, &made));
    EXPECT_FALSE(made.Routine()->IsIdleInPool());
    rm().Flush();
    rm().Update();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(made.Routine()->IsIdleInPool());
}

// The cold-task trap: a task made in one step and awaited in a later one was stopped by that
// later step before the body saw it; the await never ends.
TEST_F(TaskTest, TaskAwaitedOneStepAfterItWasMadeNeverCompletes)
{
    bool ran = false;
    bool reached = false;
    auto body = [](bool* ran, bool* reached) -> CTask<> {
        CTask<int> later = Answer(5, ran);
        co_await RoutineBase::WaitForNextFrame();
        co_await later;
        *reached = true;
    };
    CTaskHandle h = rm().RunHandle(body(&ran, &reached));
    Step(6);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(reached);
    EXPECT_FALSE(h.IsDead()) << "the awaiting root stays suspended for good";
}

TEST_F(TaskTest, StartedChildrenRunUntilTheirParentsNextStep)
{
    constexpr int N = 3;
    int steps[N] = {};
    CTask<> children[N];
    auto body = [](int* steps, CTask<>* children) -> CTask<> {
        for (int i = 0; i < N; ++i) {
            children[i] = Forever(&steps[i]);
            children[i].Start();
        }
        co_await RoutineBase::WaitForNextFrame();
        co_await RoutineBase::WaitForNextFrame();
    };
    rm().Run(body(steps, children));
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(steps[i], 1) << i;
    rm().Flush();
    rm().Update();  // all wake, the children first (their waits were registered first)
    for (int i = 0; i < N; ++i) {
        EXPECT_EQ(steps[i], 2) << i;
        EXPECT_TRUE(children[i].Routine()->IsIdleInPool()) << i << ": the parent's step stopped and released it";
    }
    rm().Flush();
    rm().Update();
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(steps[i], 2) << i;
}

TEST_F(TaskTest, StoppingAnAwaitedRoutineLeavesItsAwaiterSuspended)
{
    int steps = 0;
    bool after = false;
    CTask<> inner;
    auto body = [](int* steps, bool* after, CTask<>* inner) -> CTask<> {
        *inner = Forever(steps);
        co_await *inner;
        *after = true;
    };
    StopRecord& stop = NewStopRecord();
    CTaskHandle h = rm().RunHandle(body(&steps, &after, &inner), stop.Callback());
    inner.Stop();
    Step(4);
    EXPECT_FALSE(after);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(h.IsDead());
    EXPECT_EQ(stop.calls, 0);
}

TEST_F(TaskTest, ExceptionThreeLevelsDownReachesTheRootOnceAndEmptiesTheTreeInOneUpdate)
{
    int liveBefore = Live();
    int boxesBefore = LiveBoxes();
    int resumed = 0;
    StopRecord& stop = NewStopRecord();
    AddHook().onStart = [&] { rm().Run(Throwing(3, &resumed), stop.Callback()); };
    Step();
    EXPECT_EQ(Live(), liveBefore + 5) << "root, two awaiting levels, the failing one and its wait";
    Step();
    EXPECT_EQ(stop.calls, 1);
    EXPECT_EQ(stop.withError, 1);
    EXPECT_EQ(stop.what, "deep failure");
    EXPECT_EQ(resumed, 0) << "no awaiting body runs again";
    EXPECT_EQ(Live(), liveBefore) << "every routine is back in its pool in that update";
    EXPECT_EQ(LiveBoxes(), boxesBefore);
    Step(2);
    EXPECT_EQ(stop.calls, 1);
}

TEST_F(TaskTest, DefaultStopCallbackLogsTheExceptionOnce)
{
    Engine::LogCapture log;
    int resumed = 0;
    AddHook().onStart = [&] { CTaskExtension::Run(Throwing(1, &resumed)); };
    Step(3);
    EXPECT_EQ(log.Count(Engine::LogType::Exception), 1u);
    EXPECT_TRUE(log.Contains("deep failure"));
}

TEST_F(TaskTest, ReusedTaskStartsWithoutAContinuation)
{
    int calls = 0;
    CTask<> t = CTask<>::Create();
    t.OnCompleted([&] { ++calls; });
    RoutineBase::Release(t.Routine());
    CTask<> again = CTask<>::Create();
    ASSERT_EQ(again.Routine(), t.Routine());
    again.Step();  // no body: it finishes at once
    EXPECT_TRUE(again.IsDead());
    EXPECT_EQ(calls, 0);
    RoutineBase::Release(again.Routine());
}

// A dead task never finishes again, so a callback given to it would never run: it is let go
// at once, with what it holds, whether it comes from outside or from the dying root's own
// stop callback, and no later use of the object runs it.
TEST_F(TaskTest, CallbackGivenToADeadTaskIsLetGoAtOnce)
{
    auto held = std::make_shared<int>(0);
    // The next use of a dead task's object, once released, runs nothing of the old one.
    auto reuse = [](CTask<> dead) {
        RoutineBase::Release(dead.Routine());
        CTask<> again = CTask<>::Create();
        EXPECT_EQ(again.Routine(), dead.Routine());
        again.Step();
        RoutineBase::Release(again.Routine());
    };

    CTask<> finished = CTask<>::Create();
    finished.Step();  // no body: it finishes at once and stays dead until released
    ASSERT_TRUE(finished.IsDead());
    finished.OnCompleted([held] { ++*held; });
    EXPECT_EQ(held.use_count(), 1) << "a finished task";
    reuse(finished);

    int steps = 0;
    CTask<> root = Forever(&steps);
    CTaskHandle handle = rm().RunHandle(root, [&root, held](std::exception_ptr) {
        root.OnCompleted([held] { ++*held; });
    });
    handle.Stop();
    EXPECT_EQ(held.use_count(), 1) << "a stopped root, from its own stop callback";
    rm().Update();
    reuse(root);
    EXPECT_EQ(*held, 0);
    EXPECT_EQ(Live(), 0);
}

// A root's stop callback stays with the routine object's later uses only as an empty holder:
// the object reused as an awaited child resumes its awaiter when it finishes, is released by
// it, and never calls the old root's callback again.
TEST_F(TaskTest, ObjectOfAFormerRootServesAsAnAwaitedChild)
{
    auto child = []() -> CTask<int> {
        co_await RoutineBase::WaitForNextFrame();
        co_return 5;
    };
    auto outer = [](CTask<int> (*child)(), Internal::TaskRoutine<int>** used, int* got) -> CTask<> {
        CTask<int> c = child();
        *used = c.Routine();
        *got = co_await c;
    };
    auto former = []() -> CTask<int> { co_return 1; };
    StopRecord& stop = NewStopRecord();
    Internal::TaskRoutine<int>* used = nullptr;
    int got = 0;
    CTask<> waiting = outer(child, &used, &got);
    // A CTask<int> object that had callbacks: awaited by a root with a stop callback of its own.
    Internal::TaskRoutine<int>* formerObject = nullptr;
    auto root = [](CTask<int> (*former)(), Internal::TaskRoutine<int>** object) -> CTask<> {
        CTask<int> f = former();
        *object = f.Routine();
        f.OnCompleted([] {});
        (void)co_await f;
    };
    rm().Run(root(former, &formerObject), stop.Callback());
    rm().Update();
    ASSERT_TRUE(formerObject->IsIdleInPool());

    rm().Run(waiting, stop.Callback());
    EXPECT_EQ(used, formerObject) << "the pool hands the object out again";
    rm().Flush();
    rm().Update();
    EXPECT_EQ(got, 5);
    EXPECT_TRUE(used->IsIdleInPool());
    EXPECT_EQ(stop.calls, 2) << "each root's callback once";
    EXPECT_EQ(Live(), 0);
}

TEST_F(TaskTest, ErrorTextsForDeadRoutinesAndMissingManagers)
{
    CTask<int> orphan = Answer(1);
    try {
        orphan.Start();
        ADD_FAILURE() << "Start without a manager must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Routine is not associated with a manager!");
    }
    RoutineBase::Release(orphan.Routine());

    std::string text;
    CTaskHandle self;
    auto body = [](CTaskHandle* self, std::string* text) -> CTask<> {
        co_await RoutineBase::WaitForNextFrame();
        self->Stop();  // the body stops its own root and goes on
        try {
            (void)Answer(2);
        } catch (const std::runtime_error& e) {
            *text = e.what();
        }
        co_await RoutineBase::WaitForNextFrame();  // fails: this routine is dead
    };
    StopRecord& stop = NewStopRecord();
    self = rm().RunHandle(body(&self, &text), stop.Callback());
    Step(2);
    EXPECT_EQ(text, "Routine is dead!");
    EXPECT_EQ(stop.calls, 1) << "the root's stop callback ran once, without the later failure";
    EXPECT_EQ(stop.withError, 0);
}

TEST_F(TaskTest, ChildFailingInItsFirstStepStopsTheTree)
{
    StopRecord& stop = NewStopRecord();
    bool after = false;
    auto failing = []() -> CTask<int> {
        throw std::invalid_argument("bad input");
        co_return 0;
    };
    auto body = [](bool* after, CTask<int> (*failing)()) -> CTask<> {
        (void)co_await failing();
        *after = true;
    };
    int before = Live();
    rm().Run(body(&after, failing), stop.Callback());
    EXPECT_FALSE(after);
    EXPECT_EQ(stop.withError, 1);
    EXPECT_EQ(stop.what, "bad input");
    rm().Update();
    EXPECT_EQ(Live(), before);
}

TEST_F(TaskTest, ExceptionFromAStopCallbackLeavesTheStep)
{
    auto failing = []() -> CTask<> {
        throw std::runtime_error("inner");
        co_return;
    };
    EXPECT_THROW(rm().Run(failing(), [](std::exception_ptr) { throw std::logic_error("from callback"); }),
                 std::logic_error);
    rm().Update();
    EXPECT_EQ(Live(), 0);
}

// A body that is not a coroutine, driving its task through the builder operations.
struct HandBody {
    CTask<int> task;
    CTask<> wait;
    int stage = 0;
    bool fail = false;
    void MoveNext()
    {
        try {
            if (stage == 0) {
                stage = 1;
                wait = RoutineBase::WaitForNextFrame();
                wait.GetAwaiter();
                if (!wait.IsCompleted()) {
                    task.AwaitOnCompleted(wait, *this);
                    return;
                }
            }
            wait.GetResult();
            if (fail)
                throw std::runtime_error("hand-written failure");
            task.SetResult(7);
        } catch (...) {
            task.SetException(std::current_exception());
        }
    }
};

CTask<int> HandWritten(bool fail)
{
    CTask<int> task = CTask<int>::Create();
    task.Start(HandBody{task, {}, 0, fail});
    return task.Task();
}

TEST_F(TaskTest, HandWrittenBodyDrivesATaskThroughTheBuilder)
{
    struct Out {
        int value = 0;
        int frame = -1;
    } out;
    auto body = [](Out* out) -> CTask<> {
        out->value = co_await HandWritten(false);
        out->frame = Frame();
    };
    AddHook().onStart = [&] { CTaskExtension::Run(body(&out)); };
    Step(3);
    EXPECT_EQ(out.value, 7);
    EXPECT_EQ(out.frame, 1);

    StopRecord& stop = NewStopRecord();
    auto failing = []() -> CTask<> { (void)co_await HandWritten(true); };
    AddHook().onStart = [&] { rm().Run(failing(), stop.Callback()); };
    Step(3);
    EXPECT_EQ(stop.withError, 1);
    EXPECT_EQ(stop.what, "hand-written failure");
}

TEST_F(TaskTest, ReportShowsLiveAndIdleCountsOfTheThreePools)
{
    Engine::LogCapture log;
    auto report = [&] {
        log.Clear();
        RoutineBase::Report();
        return log.Texts(Engine::LogType::Info);
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(report(), (Lines{"stateMachinePool = 0/0", "pool = 0/0", "resumerPool = 0/0"}));

    int steps = 0;
    rm().Run(Forever(&steps));  // the root, its box and its next-frame wait stay live
    rm().Run([]() -> CTask<> { co_return; }());  // dead at once; released by the update
    IResumer<>& held = RoutineBase::GetResumer();
    RoutineBase::ReleaseResumer(RoutineBase::GetResumer<int>());
    rm().Update();
    EXPECT_EQ(report(), (Lines{"stateMachinePool = 1/1", "pool = 2/1", "resumerPool = 1/1"}));

    RoutineBase::ClearPools();
    EXPECT_EQ(report(), (Lines{"stateMachinePool = 1/0", "pool = 2/0", "resumerPool = 1/0"}));
    RoutineBase::ReleaseResumer(held);
}


CTask<> UntilOpen(const bool* open)
{
    while (!*open)
        co_await RoutineBase::WaitForNextFrame();
}

CTask<> StepsAfter(CTask<> awaited, int* steps)
{
    co_await awaited;
    ++*steps;
}

// A completion that arrives after the awaiting task's object has been reused for another
// task must not step that other task.
TEST_F(TaskTest, LateCompletionDoesNotStepTheReuseOfTheAwaitingObject)
{
    bool open = false;
    CTask<> gate = UntilOpen(&open);
    rm().Run(gate);
    int oldSteps = 0;
    CTask<> awaiting = StepsAfter(gate, &oldSteps);
    CTaskHandle h = rm().RunHandle(awaiting);
    h.Stop();
    rm().Update();  // releases the stopped root
    ASSERT_TRUE(awaiting.Routine()->IsIdleInPool());

    bool never = false;
    int steps = 0;
    auto reuseBody = [](const bool* never, int* steps) -> CTask<> {
        co_await UntilOpen(never);
        ++*steps;
    };
    CTask<> reuse = reuseBody(&never, &steps);
    ASSERT_EQ(reuse.Routine(), awaiting.Routine()) << "the pool hands the object out again";
    rm().Run(reuse);
    open = true;
    rm().Flush();
    rm().Update();  // the gate finishes here; its continuation names the old use
    EXPECT_TRUE(gate.IsDead());
    EXPECT_EQ(oldSteps, 0);
    EXPECT_EQ(steps, 0) << "the new use was not stepped";
    EXPECT_FALSE(reuse.IsDead());
}

// A stop callback that stops its own root again runs once, not recursively.
TEST_F(TaskTest, StopCallbackThatStopsItsOwnRootRunsOnce)
{
    int calls = 0;
    int steps = 0;
    CTask<> root = Forever(&steps);
    rm().Run(root, [&](std::exception_ptr) {
        ++calls;
        root.Stop();
    });
    root.Stop();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(root.IsDead());

    int resumed = 0;
    CTask<> failing = Throwing(1, &resumed);
    rm().Run(failing, [&](std::exception_ptr e) {
        ++calls;
        failing.Stop();
    });
    rm().Flush();
    rm().Update();
    EXPECT_EQ(calls, 2) << "the failure reached the callback once";
}

// However many holders release one use, the object goes into the pool once: the next two
// tasks are two different objects.
TEST_F(TaskTest, ReleasingAnIdleObjectDoesNothing)
{
    struct Case {
        const char* name;
        std::function<void(TaskTest&, CTask<>)> giveTwoOwners;
    };
    const Case cases[] = {
        {"released twice",
         [](TaskTest&, CTask<> t) {
             t.Stop();
             RoutineBase::Release(t.Routine());
             RoutineBase::Release(t.Routine());
         }},
        {"run twice",
         [](TaskTest& f, CTask<> t) {
             f.rm().Run(t);
             f.rm().Run(t);
             f.rm().Update();
         }},
        {"a root given to a combinator",
         [](TaskTest& f, CTask<> t) {
             f.rm().Run(t);
             auto both = [](CTask<> t) -> CTask<> {
                 CTask<> all = RoutineBase::WaitForAll({t});
                 co_await all;
             };
             f.rm().Run(both(t));
             f.rm().Update();  // the combinator released t; its root slot must not again
             f.rm().Update();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTask<> t = []() -> CTask<> { co_return; }();
        auto* object = t.Routine();
        int idleBefore = Idle();
        c.giveTwoOwners(*this, t);
        EXPECT_TRUE(object->IsIdleInPool());
        CTask<> a = CTask<>::Create();
        CTask<> b = CTask<>::Create();
        EXPECT_NE(a.Routine(), b.Routine());
        RoutineBase::Release(a.Routine());
        RoutineBase::Release(b.Routine());
        EXPECT_GE(Idle(), idleBefore + 1);
        EXPECT_EQ(Live(), 0);
    }
}

// Running a root that is already running would step its body out of the await it is in.
TEST_F(TaskTest, RunningARunningTaskAgainIsRefused)
{
    int after = 0;
    auto body = [](int* after) -> CTask<> {
        co_await RoutineBase::WaitForNextFrame();
        ++*after;
    };
    CTask<> root = body(&after);
    rm().Run(root);
    EXPECT_THROW(rm().Run(root), std::invalid_argument);
    EXPECT_EQ(after, 0) << "the await is still waiting";
    Step(2);  // run outside a frame: the wait is swapped in at the first frame's end
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(root.IsDead());
}

// A routine released by a holder other than its parent leaves the parent's list, so the
// parent cannot release a later use of the object.
TEST_F(TaskTest, RoutineReleasedByAnotherHolderLeavesItsParent)
{
    CTask<int> child;
    auto body = [](CTask<int>* child) -> CTask<> {
        *child = Answer(3);
        co_await RoutineBase::WaitForNextFrame();
    };
    CTask<> root = body(&child);
    rm().Run(root);
    RoutineBase::Release(child.Routine());
    EXPECT_EQ(root.Routine()->Children().size(), 1u) << "only the next-frame wait is left";
    CTask<int> reuse = CTask<int>::Create();
    ASSERT_EQ(reuse.Routine(), child.Routine());
    rm().Flush();
    rm().Update();  // the root's step releases its children
    EXPECT_FALSE(reuse.IsDead()) << "the parent did not touch the new use";
    RoutineBase::Release(reuse.Routine());
}

// Steady state: the same work every frame takes everything from the pools.
TEST_F(TaskTest, SteadyStateDoesNotGrowThePools)
{
    auto child = []() -> CTask<int> {
        co_await RoutineBase::WaitForNextFrame();
        co_return 1;
    };
    auto loop = [](CTask<int> (*child)(), int* sum) -> CTask<> {
        for (;;) {
            *sum += co_await child();
            IResumer<int>& r = RoutineBase::GetResumer<int>();
            r.Resume(2);
            *sum += co_await r;
            RoutineBase::ReleaseResumer(r);
            CTask<std::vector<int>> all = RoutineBase::WaitForAll({child(), child()});
            *sum += (co_await all)[1];
        }
    };
    int sum = 0;
    AddHook().onStart = [&] { CTaskExtension::Run(loop(child, &sum)); };
    Step(8);
    auto counts = [] {
        return std::vector<size_t>{size_t(Live()), size_t(Idle()), size_t(LiveBoxes()),
                                   size_t(RoutineBase::StateMachinePool().IdleCount()),
                                   size_t(RoutineBase::ResumerPool().IdleCount()),
                                   Internal::FramePool::HeapCount()};
    };
    auto warm = counts();
    int sumWarm = sum;
    Step(60);
    EXPECT_GT(sum, sumWarm);
    EXPECT_EQ(counts(), warm);
}


// A body may tear down its own tree while it runs: its frame outlives that resume, the rest
// of the body runs until its next await, which fails and goes nowhere.
TEST_F(TaskTest, BodyThatReleasesItsOwnTreeFinishesItsResumeSafely)
{
    struct Flags {
        bool after = false;
        bool unreachable = false;
    };
    struct Case {
        const char* name;
        std::function<CTask<>(TaskTest&, Flags*, CTaskHandle*)> makeRoot;
    };
    const Case cases[] = {
        {"root body releases every root",
         [](TaskTest& f, Flags* flags, CTaskHandle*) {
             auto body = [](CTaskMgr* mgr, Flags* flags) -> CTask<> {
                 co_await RoutineBase::WaitForNextFrame();
                 mgr->StopAll();  // releases this very root
                 flags->after = true;
                 co_await RoutineBase::WaitForNextFrame();
                 flags->unreachable = true;
             };
             return body(&f.Mgr(), flags);
         }},
        {"child body stops its root",
         [](TaskTest&, Flags* flags, CTaskHandle* root) {
             auto child = [](CTaskHandle* root, Flags* flags) -> CTask<int> {
                 co_await RoutineBase::WaitForNextFrame();
                 root->Stop();  // releases this child while it runs
                 flags->after = true;
                 co_await RoutineBase::WaitForNextFrame();
                 flags->unreachable = true;
                 co_return 1;
             };
             auto body = [](CTask<int> (*child)(CTaskHandle*, Flags*), CTaskHandle* root, Flags* flags) -> CTask<> {
                 (void)co_await child(root, flags);
                 flags->unreachable = true;
             };
             return body(child, root, flags);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flags flags;
        CTaskHandle root;
        StopRecord& stop = NewStopRecord();
        root = rm().RunHandle(c.makeRoot(*this, &flags, &root), stop.Callback());
        rm().Flush();
        rm().Update();
        EXPECT_TRUE(flags.after);
        EXPECT_FALSE(flags.unreachable);
        EXPECT_EQ(stop.calls, 1);
        EXPECT_EQ(stop.withError, 0) << "the failed await after the stop goes nowhere";
        rm().Update();
        EXPECT_EQ(Live(), 0);
        EXPECT_EQ(LiveBoxes(), 0);
    }
}


// Stepping a routine whose body is running now would resume a running coroutine frame: it
// does nothing.
TEST_F(TaskTest, SteppingARoutineFromInsideItsOwnBodyDoesNothing)
{
    int runs = 0;
    CTask<> self;
    auto body = [](CTask<>* self, int* runs) -> CTask<> {
        ++*runs;
        self->Step();
        co_await RoutineBase::WaitForNextFrame();
        ++*runs;
    };
    self = body(&self, &runs);
    CTaskHandle h = rm().RunHandle(self);
    EXPECT_EQ(runs, 1);
    rm().Flush();
    rm().Update();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(h.IsDead());
}


TEST(PoolTest, HandsOutIdleObjectsFirstAndCounts)
{
    Internal::Pool<std::string> pool;
    EXPECT_EQ(pool.Report(), "0/0");
    std::string* a = pool.Get();
    std::string* b = pool.Get();
    pool.Release(a);
    EXPECT_EQ(pool.Report(), "1/1");
    EXPECT_EQ(pool.Get(), a);
    pool.Release(a);
    pool.Release(b);
    pool.Clear();
    EXPECT_EQ(pool.Report(), "0/0");
}

TEST(PoolTest, ReleasingAnIdleObjectAgainDoesNothing)
{
    Internal::Pool<std::string> pool;
    std::string* a = pool.Get();
    pool.Release(a);
    pool.Release(a);
    EXPECT_EQ(pool.Report(), "0/1");
    std::string* first = pool.Get();
    std::string* second = pool.Get();
    EXPECT_NE(first, second) << "one object is never handed to two callers";
    pool.Release(first);
    pool.Release(second);
}  // the pool deletes each idle object once

struct PooledThing : Internal::Poolable {
    virtual ~PooledThing() = default;
};
struct ThingA final : PooledThing {};
struct ThingB final : PooledThing {};

// Idle objects wait per concrete type, the last given back first; a second release of an
// idle object is ignored; Clear drops the idle ones for good.
TEST(TypedPoolTest, HandsBackTheLastIdleObjectOfItsTypeAndClearDropsTheIdleOnes)
{
    Internal::TypedPool<PooledThing> pool;
    ThingA* a1 = pool.Get<ThingA>();
    ThingA* a2 = pool.Get<ThingA>();
    ThingB* b = pool.Get<ThingB>();
    pool.Release(a1);
    pool.Release(b);
    pool.Release(a2);
    pool.Release(a1);
    EXPECT_EQ(pool.Report(), "0/3");
    EXPECT_EQ(pool.Get<ThingA>(), a2);
    EXPECT_EQ(pool.Get<ThingB>(), b);
    EXPECT_EQ(pool.Get<ThingA>(), a1);
    EXPECT_EQ(pool.Report(), "3/0");

    pool.Release(a1);
    pool.Release(b);
    pool.Clear();
    EXPECT_EQ(pool.Report(), "1/0");
    ThingA* fresh = pool.Get<ThingA>();
    EXPECT_NE(fresh, a1) << "a dropped object is never handed out again";
    pool.Release(a1);
    EXPECT_EQ(pool.Report(), "2/0");
    pool.Release(fresh);
    pool.Release(a2);
    EXPECT_EQ(pool.Report(), "0/2");
    EXPECT_EQ(pool.Get<ThingA>(), a2);
    EXPECT_EQ(pool.Get<ThingA>(), fresh);
}

// A child that stopped itself is dead: the next task its body makes raises "Routine is dead!",
// which stops the tree from its root like any other failure of a body.
TEST_F(TaskTest, DeadRoutineErrorInAChildReachesTheRoot)
{
    auto child = [](CTask<>* self) -> CTask<> {
        self->Stop();
        co_await RoutineBase::WaitForNextFrame();
    };
    auto body = [](CTask<> (*child)(CTask<>*), bool* after) -> CTask<> {
        CTask<> self;
        self = child(&self);
        co_await self;
        *after = true;
    };
    StopRecord& stop = NewStopRecord();
    bool after = false;
    rm().Run(body(child, &after), stop.Callback());
    EXPECT_EQ(stop.calls, 1);
    EXPECT_EQ(stop.what, "Routine is dead!");
    EXPECT_FALSE(after);
    rm().Update();
    EXPECT_EQ(Live(), 0);
}

// The continuation runs once the task is dead but before anybody released it; what it
// raises leaves the Step that finished the task.
TEST_F(TaskTest, ContinuationRunsOnTheDeadTaskAndItsExceptionLeavesTheStep)
{
    CTask<> t = CTask<>::Create();
    bool dead = false;
    bool idle = true;
    t.OnCompleted([&] {
        dead = t.IsDead();
        idle = t.Routine()->IsIdleInPool();
        throw std::runtime_error("from continuation");
    });
    EXPECT_THROW(t.Step(), std::runtime_error);
    EXPECT_TRUE(dead);
    EXPECT_FALSE(idle);
    EXPECT_TRUE(t.IsCompleted());
    RoutineBase::Release(t.Routine());
}

} // namespace TaskTests
