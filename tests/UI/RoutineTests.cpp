// Per-object routines: scaled-time waits, next-frame waits, and the end of a routine when its
// object goes inactive or its component goes away.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "Engine/Scene/Routine.h"
#include "UITestSupport.h"

using namespace UITests;
using namespace Engine;

namespace {

struct Owner : Component {
    std::vector<int> frames; // the frames in which the routine went past a wait
};

Routine WaitThenMark(Owner* self, float seconds, int times)
{
    for (int i = 0; i < times; ++i) {
        co_await WaitForSeconds{seconds};
        self->frames.push_back(Runtime::I().frame());
    }
}

Routine EveryFrame(Owner* self)
{
    for (;;) {
        self->frames.push_back(Runtime::I().frame());
        co_await WaitForNextFrame{};
    }
}

Routine Throws(Owner* self)
{
    co_await WaitForNextFrame{};
    self->frames.push_back(-1);
    throw std::runtime_error("routine failed");
}

class RoutineTest : public UITest {
protected:
    Owner& NewOwner() { return SceneObject::Create("Owner").AddComponent<Owner>(); }
};

} // namespace

TEST_F(RoutineTest, WaitForSecondsResumesAtTheFirstFrameAtOrPastItsEndInScaledTime)
{
    auto& owner = NewOwner();
    // Frame 0 ran at time 0; frame n runs at n * 0.125.
    EXPECT_NE(RoutineRunner::Start(owner, WaitThenMark(&owner, 0.5f, 2)), 0u);
    Frames(10);
    EXPECT_EQ(owner.frames, (std::vector<int>{4, 8}));

    owner.frames.clear();
    Time::setTimeScale(0.5f);
    RoutineRunner::Start(owner, WaitThenMark(&owner, 0.25f, 1));
    Frames(5);
    EXPECT_EQ(owner.frames, (std::vector<int>{14})) << "0.25 s of game time is 4 frames at half speed";

    owner.frames.clear();
    Time::setTimeScale(1);
    RoutineRunner::Start(owner, WaitThenMark(&owner, 0, 1));
    EXPECT_TRUE(owner.frames.empty()) << "even a wait of 0 waits for a frame";
    Frames(1);
    EXPECT_EQ(owner.frames.size(), 1u);
}

TEST_F(RoutineTest, ARoutineRunsAtOnceToItsFirstWaitThenOncePerFrame)
{
    auto& owner = NewOwner();
    uint64_t id = RoutineRunner::Start(owner, EveryFrame(&owner));
    EXPECT_EQ(owner.frames, (std::vector<int>{0}));
    Frames(3);
    EXPECT_EQ(owner.frames, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(RoutineRunner::Count(owner), 1);
    EXPECT_TRUE(RoutineRunner::Stop(id));
    EXPECT_FALSE(RoutineRunner::Stop(id));
    Frames(2);
    EXPECT_EQ(owner.frames.size(), 4u);
}

TEST_F(RoutineTest, InactiveOrDestroyedOwnersStopTheirRoutines)
{
    // Deactivating the object ends the routine for good; it does not come back with the object.
    auto& owner = NewOwner();
    RoutineRunner::Start(owner, EveryFrame(&owner));
    Frames(1);
    owner.gameObject().SetActive(false);
    Frames(2);
    owner.gameObject().SetActive(true);
    Frames(2);
    EXPECT_EQ(owner.frames, (std::vector<int>{0, 1}));
    EXPECT_EQ(RoutineRunner::Count(owner), 0);

    // A parent going inactive counts too; so does destroying the component.
    auto& child = SceneObject::Create("Child", &owner.gameObject()).AddComponent<Owner>();
    RoutineRunner::Start(child, EveryFrame(&child));
    auto& other = NewOwner();
    RoutineRunner::Start(other, EveryFrame(&other));
    owner.gameObject().SetActive(false);
    SceneObject::Destroy(&other);
    Frames(2);
    EXPECT_EQ(child.frames.size(), 1u);

    Engine::LogCapture log;
    EXPECT_EQ(RoutineRunner::Start(child, EveryFrame(&child)), 0u);
    EXPECT_TRUE(log.Contains("the object is inactive"));
    EXPECT_EQ(child.frames.size(), 1u);
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndIsLogged)
{
    auto& owner = NewOwner();
    Engine::LogCapture log;
    RoutineRunner::Start(owner, Throws(&owner));
    Frames(3);
    EXPECT_EQ(owner.frames, (std::vector<int>{-1}));
    EXPECT_TRUE(log.Contains("routine failed"));
    EXPECT_EQ(RoutineRunner::Count(owner), 0);
}
