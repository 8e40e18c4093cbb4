// Resumers: early, repeated and stale resumes, pooling, and what cannot be awaited.
#include "TaskTestSupport.h"

namespace TaskTests {
namespace {

struct Awaits {
    int count = 0;
    int last = 0;
};

// Awaits the resumer `times` times, counting the awaits that went on.
CTask<> AwaitTimes(IResumer<int>* r, int times, Awaits* seen)
{
    for (int i = 0; i < times; ++i) {
        seen->last = co_await *r;
        ++seen->count;
    }
}

} // namespace

TEST_F(TaskTest, EarlyAndRepeatedResumes)
{
    IResumer<int>& r = RoutineBase::GetResumer<int>();
    r.Resume(1);
    r.Resume(2);  // remembered once, with the latest result
    Awaits seen;
    CTaskHandle h = rm().RunHandle(AwaitTimes(&r, 2, &seen));
    EXPECT_EQ(seen.count, 1) << "the first await went on at once";
    EXPECT_EQ(seen.last, 2);
    EXPECT_FALSE(h.IsDead()) << "the second await suspends";
    rm().Flush();
    rm().Update();
    EXPECT_EQ(seen.count, 1) << "a resumer is not woken by frames";
    r.Resume(3);
    EXPECT_EQ(seen.count, 2) << "the body went on inside Resume";
    EXPECT_EQ(seen.last, 3);
    EXPECT_TRUE(h.IsDead());
    RoutineBase::ReleaseResumer(r);
}

TEST_F(TaskTest, ResumeAfterTheWaiterWasStoppedDoesNothing)
{
    IResumer<int>& r = RoutineBase::GetResumer<int>();
    Awaits first;
    CTaskHandle h = rm().RunHandle(AwaitTimes(&r, 1, &first));
    h.Stop();
    rm().Update();
    EXPECT_NO_THROW(r.Resume(5));
    EXPECT_EQ(first.count, 0);

    // The stale binding stays until the next await, which binds anew. The stale Resume was
    // not remembered either.
    Awaits second;
    CTaskHandle h2 = rm().RunHandle(AwaitTimes(&r, 1, &second));
    EXPECT_EQ(second.count, 0);
    r.Resume(6);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(second.last, 6);
    EXPECT_TRUE(h2.IsDead());
    RoutineBase::ReleaseResumer(r);
}

TEST_F(TaskTest, ReleasedResumerComesBackUnboundAndNotResumed)
{
    IResumer<>& r = RoutineBase::GetResumer();
    r.Resume();
    RoutineBase::ReleaseResumer(r);
    RoutineBase::ReleaseResumer(r);  // already idle: nothing
    EXPECT_EQ(RoutineBase::ResumerPool().IdleCount(), 1);
    IResumer<>& again = RoutineBase::GetResumer();
    ASSERT_EQ(&again, &r);
    auto* pooled = dynamic_cast<Internal::Resumer<void>*>(&again);
    ASSERT_NE(pooled, nullptr);
    EXPECT_FALSE(pooled->WasResumed());
    EXPECT_EQ(pooled->routine, nullptr);
    EXPECT_EQ(pooled->id, 0u);

    // A late callback on the use that was given back does not reach the next user.
    RoutineBase::ReleaseResumer(again);
    again.Resume();
    IResumer<>& next = RoutineBase::GetResumer();
    ASSERT_EQ(&next, &r);
    EXPECT_FALSE(dynamic_cast<Internal::Resumer<void>*>(&next)->WasResumed());
    RoutineBase::ReleaseResumer(next);
}

TEST_F(TaskTest, WaitForResumerIsATaskThatEndsWithTheResume)
{
    IResumer<>& plain = RoutineBase::GetResumer();
    IResumer<int>& typed = RoutineBase::GetResumer<int>();
    plain.Resume();
    int value = 0;
    bool plainDone = false;
    auto body = [](IResumer<>* plain, IResumer<int>* typed, bool* plainDone, int* value) -> CTask<> {
        co_await RoutineBase::WaitForResumer(*plain);  // already resumed: ends in its first step
        *plainDone = true;
        *value = co_await RoutineBase::WaitForResumer(*typed);
    };
    CTaskHandle h = rm().RunHandle(body(&plain, &typed, &plainDone, &value));
    EXPECT_TRUE(plainDone);
    EXPECT_EQ(value, 0);
    typed.Resume(9);
    EXPECT_EQ(value, 9);
    EXPECT_TRUE(h.IsDead());
    RoutineBase::ReleaseResumer(plain);
    RoutineBase::ReleaseResumer(typed);
}

// Only resumers from the pool can be awaited; anything else fails in the awaiting body.
TEST_F(TaskTest, AwaitingAResumerNotFromThePoolFailsInTheBody)
{
    StopRecord& stop = NewStopRecord();
    bool after = false;
    auto body = [](bool* after) -> CTask<> {
        Internal::LightResumer light;
        co_await static_cast<IResumer<>&>(light);
        *after = true;
    };
    rm().Run(body(&after), stop.Callback());
    EXPECT_FALSE(after);
    EXPECT_EQ(stop.withError, 1);
    EXPECT_NE(stop.what.find("GetResumer"), std::string::npos) << stop.what;
}

// A second await binds the resumer to the new waiter; the first can no longer be resumed
// through it.
TEST_F(TaskTest, AwaitingABoundResumerAgainTakesOverItsBinding)
{
    IResumer<int>& r = RoutineBase::GetResumer<int>();
    Awaits first;
    Awaits second;
    CTaskHandle h1 = rm().RunHandle(AwaitTimes(&r, 1, &first));
    CTaskHandle h2 = rm().RunHandle(AwaitTimes(&r, 1, &second));
    r.Resume(4);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(second.last, 4);
    EXPECT_TRUE(h2.IsDead());
    r.Resume(5);  // nothing bound now: remembered, not handed to the earlier waiter
    EXPECT_EQ(first.count, 0);
    EXPECT_FALSE(h1.IsDead());
    RoutineBase::ReleaseResumer(r);
}

} // namespace TaskTests
