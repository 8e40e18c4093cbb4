// Routines that wait for other routines: the inner one runs at once inside the outer, the
// outer goes on when it ends, an exception comes out of the co_await, and stopping the outer
// stops both.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Scene/Routine.h"
#include "MediaFixture.h"

using namespace MediaTests;
using Engine::Routine;
using Engine::RoutineRunner;

namespace {

struct Owner : Engine::Component {};

Routine Inner(std::string& log, float seconds, bool fail)
{
    log += "b";
    if (seconds > 0)
        co_await Engine::WaitForSeconds{seconds};
    if (fail)
        throw std::runtime_error("inner failed");
    log += "c";
}

Routine Outer(std::string& log, float seconds, bool fail)
{
    log += "a";
    try {
        co_await Inner(log, seconds, fail);
    } catch (const std::runtime_error& e) {
        log += std::string("!") + e.what() + "!";
    }
    log += "d";
    co_await Engine::WaitForNextFrame{};
    log += "e";
}

class RoutineAwaitTest : public MediaTest {};

} // namespace

TEST_F(RoutineAwaitTest, TheOuterRoutineGoesOnWhenTheInnerOneEnds)
{
    struct Case {
        float seconds;
        bool fail;
        std::string atStart, atHalf, atEnd;
    };
    for (const Case& c : {Case{0, false, "abcd", "abcde", "abcde"}, Case{0.25f, false, "ab", "abcd", "abcde"},
                          Case{0.25f, true, "ab", "ab!inner failed!d", "ab!inner failed!de"}}) {
        auto& owner = SceneObject::Create("Owner").AddComponent<Owner>();
        std::string log;
        RoutineRunner::Start(owner, Outer(log, c.seconds, c.fail));
        EXPECT_EQ(log, c.atStart);
        Frames(2); // 0.25 s
        EXPECT_EQ(log, c.atHalf);
        Frames(2);
        EXPECT_EQ(log, c.atEnd);
        EXPECT_EQ(RoutineRunner::Count(owner), 0);
    }
}

TEST_F(RoutineAwaitTest, StoppingTheOuterRoutineStopsTheInnerOne)
{
    auto& owner = SceneObject::Create("Owner").AddComponent<Owner>();
    std::string log;
    RoutineRunner::Start(owner, Outer(log, 0.25f, false));
    SceneObject::Destroy(&owner.gameObject());
    Frames(4);
    EXPECT_EQ(log, "ab");

    // An exception nobody catches ends the outer routine and is logged.
    auto& again = SceneObject::Create("Again").AddComponent<Owner>();
    Engine::LogCapture capture;
    std::string other;
    RoutineRunner::Start(again, Inner(other, 0.125f, true));
    Frames(2);
    EXPECT_TRUE(capture.Contains("inner failed"));
    EXPECT_EQ(RoutineRunner::Count(again), 0);
}
