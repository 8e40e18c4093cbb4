// The polling and event waits, the combinators and Continue.
#include "TaskTestSupport.h"

#include <type_traits>

#include "Engine/Core/AsyncOperation.h"
#include "Engine/Packages/PackageOperation.h"

namespace TaskTests {
namespace {

constexpr int Never = -1;

// Runs a root from a component's Update and tells how many frames later it finished, and
// whether it finished inside the Run call (no suspension).
struct Outcome {
    int framesLater = Never;
    bool inRun = false;
};

class WaitTest : public TaskTest {
protected:
    Outcome RunInUpdate(std::function<CTask<>()> makeRoot, int frames = 8)
    {
        Outcome out;
        int start = -1;
        AddHook().onUpdate = [&] {
            start = Frame();
            CTask<> root = makeRoot();
            CTaskHandle h = rm().RunHandle(root);
            out.inRun = h.IsDead();
            if (out.inRun)
                out.framesLater = 0;
            else
                watched = h;
        };
        for (int i = 0; i < frames && out.framesLater == Never; ++i) {
            Step();
            if (start >= 0 && !out.inRun && watched.IsDead())
                out.framesLater = Frame() - start;
        }
        watched = {};
        return out;
    }

    CTaskHandle watched;
};

// Makes the wait inside the body, so that it is a child of the body's task.
CTask<> Await(std::function<CTask<>()> makeWait) { co_await makeWait(); }

CTask<int> After(int frames, int value)
{
    for (int i = 0; i < frames; ++i)
        co_await RoutineBase::WaitForNextFrame();
    co_return value;
}

CTask<> Forever(int* steps)
{
    for (;;) {
        ++*steps;
        co_await RoutineBase::WaitForNextFrame();
    }
}

CTask<> Instant() { co_return; }

// A package operation that the test finishes by hand.
struct ManualPackageOperation : Engine::Packages::PackageOperation {
    void Succeed() { Finish(Engine::Packages::EOperationStatus::Succeed); }
};

CTask<int> FailNow()
{
    throw std::runtime_error("failed at once");
    co_return 0;
}

CTask<int> CountedStart(int* starts)
{
    ++*starts;
    co_await RoutineBase::WaitForNextFrame();
    co_return 1;
}

enum class Combine { All, AllOf, Any, AnyOf };

// The first routine fails while the combinator starts it; the second must never start.
CTask<> CombineFailingFirst(Combine kind, int* laterStarts, bool* after)
{
    CTask<int> failing = FailNow();
    CTask<int> later = CountedStart(laterStarts);
    const RoutineRef both[] = {failing, later};
    const CTask<int> bothOf[] = {failing, later};
    switch (kind) {
    case Combine::All: co_await RoutineBase::WaitForAll(both); break;
    case Combine::AllOf: (void)co_await RoutineBase::WaitForAll(std::span<const CTask<int>>(bothOf)); break;
    case Combine::Any: co_await RoutineBase::WaitForAny(both); break;
    case Combine::AnyOf: (void)co_await RoutineBase::WaitForAny(std::span<const CTask<int>>(bothOf)); break;
    }
    *after = true;
}

struct Countdown : Engine::CustomYieldInstruction {
    explicit Countdown(int n) : left(n) {}
    bool keepWaiting() override { return left-- > 0; }
    int left;
};

} // namespace

// With a clock of 0.25 s a frame; the wait ends in the first update whose clock is equal to
// or past its end time.
TEST_F(WaitTest, WaitForSecondsComparesStrictlyOnItsOwnClock)
{
    struct Case {
        float seconds;
        bool ignoreTimeScale;
        float timeScale;
        Outcome expected;
    };
    const Case cases[] = {
        {0.0f, false, 1, {0, true}},      {-1.0f, false, 1, {0, true}},
        {0.25f, false, 1, {1, false}},    {0.3f, false, 1, {2, false}},
        {0.5f, false, 1, {2, false}},     {0.5f, false, 2, {1, false}},
        {0.5f, false, 0, {Never, false}}, {0.5f, true, 0, {2, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s, ignoreTimeScale " << c.ignoreTimeScale
                                          << ", timeScale " << c.timeScale);
        Engine::Time::setTimeScale(c.timeScale);
        Outcome out = RunInUpdate([&] { return Await([&] { return RoutineBase::WaitForSeconds(c.seconds, c.ignoreTimeScale); }); });
        EXPECT_EQ(out.framesLater, c.expected.framesLater);
        EXPECT_EQ(out.inRun, c.expected.inRun);
        Engine::Time::setTimeScale(1);
        rm().StopAll();
    }
}

TEST_F(WaitTest, PollingWaitsCheckAtTheFirstStepThenOncePerFrame)
{
    int calls = 0;
    Outcome at = RunInUpdate([&] { return Await([&] { return RoutineBase::WaitUntil([&] { return ++calls > 0; }); }); });
    EXPECT_TRUE(at.inRun);
    EXPECT_EQ(calls, 1);

    calls = 0;
    Outcome later = RunInUpdate([&] { return Await([&] { return RoutineBase::WaitUntil([&] { return ++calls == 3; }); }); });
    EXPECT_EQ(later.framesLater, 2);
    EXPECT_EQ(calls, 3);

    auto yieldTwice = [](std::shared_ptr<Countdown> c) -> CTask<> { co_await c; };
    EXPECT_EQ(RunInUpdate([&] { return yieldTwice(std::make_shared<Countdown>(2)); }).framesLater, 2);

    auto op = std::make_shared<Engine::AsyncOperation>();
    Outcome package = RunInUpdate(
        [&] {
            op->Complete();
            return Await([&] { return CTaskExtension::GetAwaiter(op); });
        });
    EXPECT_TRUE(package.inRun) << "an operation done at the first check ends the wait at once";
}

TEST_F(WaitTest, ConditionThatThrowsStopsTheTree)
{
    StopRecord& stop = NewStopRecord();
    auto body = []() -> CTask<> {
        co_await RoutineBase::WaitUntil([]() -> bool { throw std::runtime_error("condition failed"); });
    };
    AddHook().onStart = [&] { rm().Run(body(), stop.Callback()); };
    Step(2);
    EXPECT_EQ(stop.withError, 1);
    EXPECT_EQ(stop.what, "condition failed");
    EXPECT_EQ(Live(), 0);
}

// The way game code writes a wait: a condition that owns what it looks at, made inside the await.
// Each of the condition's copies lets go of it exactly once.
TEST_F(WaitTest, AConditionMadeInsideTheAwaitReleasesWhatItOwnsOnce)
{
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
    GTEST_SKIP() << "g++ 12 destroys a closure made inside a co_await operand twice; the project builds with clang";
#endif
    auto owned = std::make_shared<int>(0);
    auto body = [](std::shared_ptr<int> counter) -> CTask<> {
        co_await RoutineBase::WaitUntil([counter] { return ++*counter == 2; });
    };
    AddHook().onStart = [&] { rm().Run(body(owned)); };
    Step(4);
    EXPECT_EQ(*owned, 2);
    EXPECT_EQ(owned.use_count(), 1);
    EXPECT_EQ(Live(), 0);
}

TEST_F(WaitTest, AsyncOperationWaitIsEventDriven)
{
    bool after = false;
    auto body = [](std::shared_ptr<Engine::AsyncOperation> op, bool* after) -> CTask<> {
        co_await op;
        *after = true;
    };

    auto done = std::make_shared<Engine::AsyncOperation>();
    done->Complete();
    rm().Run(body(done, &after));
    EXPECT_TRUE(after);
    EXPECT_EQ(RoutineBase::ResumerPool().LiveCount() + RoutineBase::ResumerPool().IdleCount(), 0)
        << "no resumer taken for an operation already done";

    after = false;
    auto later = std::make_shared<Engine::AsyncOperation>();
    rm().Run(body(later, &after));
    EXPECT_FALSE(after);
    later->Complete();
    EXPECT_TRUE(after) << "the body goes on inside the completed event";
    EXPECT_EQ(LiveResumers(), 0);
    EXPECT_EQ(RoutineBase::ResumerPool().IdleCount(), 1) << "the resumer was given back";

    after = false;
    auto stopped = std::make_shared<Engine::AsyncOperation>();
    CTaskHandle h = rm().RunHandle(body(stopped, &after));
    h.Stop();
    rm().Update();
    EXPECT_EQ(LiveResumers(), 1) << "a resumer still registered with the operation stays out of the pool";
    EXPECT_NO_THROW(stopped->Complete());
    EXPECT_FALSE(after);
    EXPECT_EQ(Live(), 0);
}

TEST_F(WaitTest, WaitForAllGivesResultsInTheGivenOrder)
{
    std::vector<int> results;
    int frame = -1;
    auto body = [](std::vector<int>* results, int* frame) -> CTask<> {
        // Finish in the order 3, 1, 2.
        CTask<std::vector<int>> all = RoutineBase::WaitForAll({After(2, 1), After(3, 2), After(1, 3)});
        *results = co_await all;
        *frame = Frame();
    };
    AddHook().onStart = [&] { CTaskExtension::Run(body(&results, &frame)); };
    Step(5);
    EXPECT_EQ(results, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(frame, 3);
    EXPECT_EQ(Live(), 0);
}

// A braced list of tasks that are not all of one result type picks the untyped forms, and
// those can be awaited in the same expression that makes them.
TEST_F(WaitTest, UntypedCombinatorsOfABracedListAreAwaitedDirectly)
{
    static_assert(std::is_same_v<decltype(RoutineBase::WaitForAll({Instant(), After(1, 2)})), CTask<>>);
    static_assert(std::is_same_v<decltype(RoutineBase::WaitForAny({Instant(), Instant()})), CTask<>>);
    struct Seen {
        int allFrames = Never;
        int anyFrames = Never;
        int foreverSteps = 0;
        int stepsWhenAnyEnded = 0;
    } seen;
    auto body = [](Seen* s) -> CTask<> {
        int start = Frame();
        co_await RoutineBase::WaitForAll({After(2, 1), Instant(), After(1, 2)});
        s->allFrames = Frame() - start;
        start = Frame();
        co_await RoutineBase::WaitForAny({Forever(&s->foreverSteps), After(1, 3)});
        s->anyFrames = Frame() - start;
        s->stepsWhenAnyEnded = s->foreverSteps;
    };
    AddHook().onStart = [&] { CTaskExtension::Run(body(&seen)); };
    Step(6);
    EXPECT_EQ(seen.allFrames, 2) << "went on when the slowest ended";
    EXPECT_EQ(seen.anyFrames, 1) << "went on when the fastest ended";
    EXPECT_GE(seen.stepsWhenAnyEnded, 1);
    EXPECT_EQ(seen.foreverSteps, seen.stepsWhenAnyEnded) << "the other routine was stopped";
    EXPECT_EQ(Live(), 0);
}

TEST_F(WaitTest, EmptyCombinatorsFinishAtOnce)
{
    struct Seen {
        bool all = false, any = false;
        std::vector<int> allInts{7};
        int anyInt = 7;
    } seen;
    auto body = [](Seen* s) -> CTask<> {
        CTask<> all = RoutineBase::WaitForAll(std::span<const RoutineRef>{});
        co_await all;
        s->all = true;
        CTask<> any = RoutineBase::WaitForAny(std::span<const RoutineRef>{});
        co_await any;
        s->any = true;
        CTask<std::vector<int>> allInts = RoutineBase::WaitForAll(std::vector<CTask<int>>{});
        s->allInts = co_await allInts;
        CTask<int> anyInt = RoutineBase::WaitForAny(std::vector<CTask<int>>{});
        s->anyInt = co_await anyInt;
    };
    CTaskHandle h = rm().RunHandle(body(&seen));
    EXPECT_TRUE(h.IsDead()) << "nothing suspended";
    EXPECT_TRUE(seen.all);
    EXPECT_TRUE(seen.any);
    EXPECT_TRUE(seen.allInts.empty());
    EXPECT_EQ(seen.anyInt, 0);
}

// The second routine finishes in its first step: the first was started and is stopped
// before WaitForAny returns, the third is attached but never started.
TEST_F(WaitTest, WaitForAnyStartsNothingAfterASynchronousFinish)
{
    struct Seen {
        int firstSteps = 0;
        bool thirdRan = false;
        bool continued = false;
        bool firstDeadOnReturn = false;
    } seen;
    auto third = [](bool* ran) -> CTask<> {
        *ran = true;
        co_return;
    };
    auto body = [](Seen* s, CTask<> (*third)(bool*)) -> CTask<> {
        CTask<> first = Forever(&s->firstSteps);
        CTask<> any = RoutineBase::WaitForAny({first, Instant(), third(&s->thirdRan)});
        s->firstDeadOnReturn = first.IsDead();
        co_await any;
        s->continued = true;
    };
    CTaskHandle h = rm().RunHandle(body(&seen, third));
    EXPECT_EQ(seen.firstSteps, 1);
    EXPECT_TRUE(seen.firstDeadOnReturn);
    EXPECT_FALSE(seen.thirdRan);
    EXPECT_TRUE(seen.continued);
    EXPECT_TRUE(h.IsDead());
    Step(3);
    EXPECT_EQ(seen.firstSteps, 1);
    EXPECT_FALSE(seen.thirdRan);
    EXPECT_EQ(Live(), 0);
}

TEST_F(WaitTest, WaitForAnyTakesTheFirstResultAndStopsTheRest)
{
    int slowSteps = 0;
    int result = 0;
    auto slow = [](int* steps) -> CTask<int> {
        for (;;) {
            ++*steps;
            co_await RoutineBase::WaitForNextFrame();
        }
    };
    auto body = [](int* slowSteps, int* result, CTask<int> (*slow)(int*)) -> CTask<> {
        CTask<int> any = RoutineBase::WaitForAny({slow(slowSteps), After(2, 10)});
        *result = co_await any;
    };
    AddHook().onStart = [&] { CTaskExtension::Run(body(&slowSteps, &result, slow)); };
    Step(3);
    EXPECT_EQ(result, 10);
    int stepsWhenDone = slowSteps;
    Step(3);
    EXPECT_EQ(slowSteps, stepsWhenDone) << "the other routine's body never runs again";
    EXPECT_EQ(Live(), 0);
}

TEST_F(WaitTest, WaitForAllOfARoutineStoppedFromOutsideNeverEnds)
{
    CTask<int> victim;
    bool after = false;
    auto body = [](CTask<int>* victim, bool* after) -> CTask<> {
        *victim = After(5, 1);
        CTask<std::vector<int>> all = RoutineBase::WaitForAll({*victim, After(1, 2)});
        (void)co_await all;
        *after = true;
    };
    AddHook().onStart = [&] { CTaskExtension::Run(body(&victim, &after)); };
    Step();
    victim.Stop();
    Step(8);
    EXPECT_FALSE(after);
}

TEST_F(WaitTest, FailureInACombinedRoutineStopsTheWholeTree)
{
    StopRecord& stop = NewStopRecord();
    auto failing = []() -> CTask<int> {
        co_await RoutineBase::WaitForNextFrame();
        throw std::runtime_error("combined failure");
    };
    bool after = false;
    auto body = [](CTask<int> (*failing)(), bool* after) -> CTask<> {
        CTask<std::vector<int>> all = RoutineBase::WaitForAll({After(5, 1), failing()});
        (void)co_await all;
        *after = true;
    };
    AddHook().onStart = [&] { rm().Run(body(failing, &after), stop.Callback()); };
    Step(3);
    EXPECT_EQ(stop.calls, 1);
    EXPECT_EQ(stop.what, "combined failure");
    EXPECT_FALSE(after);
    EXPECT_EQ(Live(), 0);
}

TEST_F(WaitTest, CombinatorsFromPlainCodeHaveNoManager)
{
    CTask<int> a = After(1, 1);
    try {
        (void)RoutineBase::WaitForAll({a});
        ADD_FAILURE() << "a combinator outside a body must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Routine is not associated with a manager!");
    }
    // The refused combination and the task it adopted are back in the pool.
    EXPECT_EQ(Live(), 0);
}

TEST_F(WaitTest, ContinueIsAlreadyFinished)
{
    struct Seen {
        int value = 0;
        bool aliveAfterAwait = false;
    } seen;
    auto body = [](Seen* s) -> CTask<> {
        CTask<> done = RoutineBase::Continue();
        co_await done;
        s->aliveAfterAwait = !done.IsDead();
        s->value = co_await RoutineBase::Continue(42);
    };
    CTaskHandle h = rm().RunHandle(body(&seen));
    EXPECT_TRUE(h.IsDead());
    EXPECT_EQ(seen.value, 42);
    EXPECT_TRUE(seen.aliveAfterAwait) << "alive until its parent stops it";
}

// The wait's clock starts when it is first stepped: a wait made at time 0 and run four frames
// later still waits its full half second.
TEST_F(WaitTest, WaitForSecondsMeasuresFromItsFirstStep)
{
    CTask<> wait = RoutineBase::WaitForSeconds(0.5f);
    Step(4);
    Outcome out = RunInUpdate([&] { return wait; });
    EXPECT_FALSE(out.inRun);
    EXPECT_EQ(out.framesLater, 2);
}

// A package operation is polled once per frame, in the manager's update, however it is
// awaited; only an engine operation wakes its waiter inside the completed event.
TEST_F(WaitTest, PackageOperationWaitsPollInTheManagersUpdate)
{
    struct Case {
        const char* name;
        CTask<> (*body)(std::shared_ptr<ManualPackageOperation>, bool*);
    };
    const Case cases[] = {
        {"CTaskExtension.GetAwaiter",
         [](std::shared_ptr<ManualPackageOperation> op, bool* after) -> CTask<> {
             co_await CTaskExtension::GetAwaiter(op);
             *after = true;
         }},
        {"awaiting the operation",
         [](std::shared_ptr<ManualPackageOperation> op, bool* after) -> CTask<> {
             co_await op;
             *after = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto op = std::make_shared<ManualPackageOperation>();
        bool after = false;
        AddHook().onStart = [&] { CTaskExtension::Run(c.body(op, &after)); };
        Step(3);
        EXPECT_FALSE(after);
        op->Succeed();
        EXPECT_FALSE(after) << "not woken inside the completed event";
        Step();
        EXPECT_TRUE(after);
        EXPECT_EQ(LiveResumers(), 0);
    }
}

// A routine that fails while the combinator starts it tears the tree down at once: the
// combinator starts nothing more, its awaiter never goes on, and the failure reaches the
// root once (the awaiter's failed await of the torn-down combinator goes nowhere).
TEST_F(WaitTest, RoutineFailingWhileTheCombinatorStartsItStopsTheTree)
{
    const std::pair<const char*, Combine> cases[] = {
        {"WaitForAll", Combine::All},
        {"WaitForAll<T>", Combine::AllOf},
        {"WaitForAny", Combine::Any},
        {"WaitForAny<T>", Combine::AnyOf},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        StopRecord& stop = NewStopRecord();
        int laterStarts = 0;
        bool after = false;
        rm().Run(CombineFailingFirst(kind, &laterStarts, &after), stop.Callback());
        EXPECT_EQ(stop.calls, 1);
        EXPECT_EQ(stop.withError, 1);
        EXPECT_EQ(stop.what, "failed at once");
        EXPECT_EQ(laterStarts, 0);
        EXPECT_FALSE(after);
        rm().Update();
        EXPECT_EQ(Live(), 0);
        EXPECT_EQ(LiveBoxes(), 0);
    }
}

// A combinator cannot adopt a routine that is running it (the awaiting routine itself or one
// of its parents): that would make the tree a loop. It is an error of the awaiting body.
TEST_F(WaitTest, CombinatorRefusesARoutineThatIsRunningIt)
{
    struct Case {
        const char* name;
        bool waitForParent;
    };
    const Case cases[] = {{"the awaiting routine itself", false}, {"the awaiting routine's parent", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto inner = [](CTask<>* target) -> CTask<> {
            CTask<> all = RoutineBase::WaitForAll({RoutineRef(*target)});
            co_await all;
        };
        auto outer = [](decltype(+inner) inner, CTask<>* target, bool waitForParent, bool* after) -> CTask<> {
            if (waitForParent) {
                co_await inner(target);
            } else {
                CTask<> all = RoutineBase::WaitForAny({RoutineRef(*target)});
                co_await all;
            }
            *after = true;
        };
        StopRecord& stop = NewStopRecord();
        bool after = false;
        CTask<> root;
        root = outer(+inner, &root, c.waitForParent, &after);
        rm().Run(root, stop.Callback());
        EXPECT_EQ(stop.withError, 1);
        EXPECT_NE(stop.what.find("running it"), std::string::npos) << stop.what;
        EXPECT_FALSE(after);
        rm().Update();
        EXPECT_EQ(Live(), 0);
    }
}

// One task named twice would be one child, and the results would be shorter than the list.
TEST_F(WaitTest, CombinatorRefusesTheSameTaskTwice)
{
    auto body = [](bool* after) -> CTask<> {
        CTask<int> a = After(1, 7);
        CTask<std::vector<int>> all = RoutineBase::WaitForAll({a, a});
        (void)co_await all;
        *after = true;
    };
    StopRecord& stop = NewStopRecord();
    bool after = false;
    rm().Run(body(&after), stop.Callback());
    EXPECT_EQ(stop.withError, 1);
    EXPECT_EQ(stop.what, "A combinator was given the same task twice");
    EXPECT_FALSE(after);
    rm().Update();
    EXPECT_EQ(Live(), 0);
}

} // namespace TaskTests
