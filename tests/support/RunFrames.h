#pragma once
// Stepping the runtime in tests until something has happened, with a bound.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "Engine/Scene/Runtime.h"

namespace TestSupport {

// Steps one frame, then pauses for a moment of real time, so that work on other threads
// (transfers, file reads) can land.
inline void StepAndPause(std::chrono::milliseconds pause)
{
    Engine::Runtime::I().Step();
    if (pause.count() > 0)
        std::this_thread::sleep_for(pause);
}

// Steps frames until the condition holds (checked before each frame, so none is stepped when
// it holds already), at most frameLimit frames, pausing after each. A failure names the limit;
// wrap the call in ASSERT_TRUE or EXPECT_TRUE.
[[nodiscard]] inline testing::AssertionResult RunFramesUntil(int frameLimit, const std::function<bool()>& condition,
    std::chrono::milliseconds pause = std::chrono::milliseconds(1))
{
    for (int frame = 0; frame < frameLimit; ++frame) {
        if (condition())
            return testing::AssertionSuccess();
        StepAndPause(pause);
    }
    if (condition())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the condition did not hold within " << frameLimit << " frames";
}

// Steps the frames, pausing after each: time for what should (or should not) happen meanwhile.
inline void RunFrames(int frames, std::chrono::milliseconds pause = std::chrono::milliseconds(1))
{
    for (int frame = 0; frame < frames; ++frame)
        StepAndPause(pause);
}

} // namespace TestSupport
