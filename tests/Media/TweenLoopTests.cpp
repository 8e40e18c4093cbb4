// Looping tweens and path tweens: the value at each frame for every loop kind, endless loops,
// a step-complete callback that pauses at the end of a pass, and paths by duration and speed.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Engine/Tween/Tween.h"
#include "Engine/Tween/TweenPath.h"
#include "MediaFixture.h"

using namespace MediaTests;
using Engine::LoopType;
using Engine::Tween;
using Engine::Tweens;
using Engine::Vector3;

namespace {

class TweenLoopTest : public MediaTest {
protected:
    // A linear tween of `value` from 0 to 1 over `duration`.
    Tween Linear(float duration)
    {
        return Tweens::To<float>([this] { return value; }, [this](float v) { value = v; }, 1.0f, duration)
            .SetEase(Engine::Ease::Linear);
    }
    float value = 0;
};

void ExpectAt(const Engine::Transform& t, Vector3 p, int frame)
{
    EXPECT_NEAR(t.localPosition.x, p.x, 1e-4) << "frame " << frame;
    EXPECT_NEAR(t.localPosition.y, p.y, 1e-4) << "frame " << frame;
    EXPECT_NEAR(t.localPosition.z, p.z, 1e-4) << "frame " << frame;
}

} // namespace

TEST_F(TweenLoopTest, EachLoopKindGivesItsValuesFrameByFrame)
{
    struct Case {
        LoopType type;
        std::vector<float> values; // after each of twelve 0.125 s frames: three passes of 0.5 s
    };
    const std::vector<Case> cases = {
        {LoopType::Restart, {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 1}},
        {LoopType::Yoyo, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1}},
        {LoopType::Incremental, {0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2, 2.25f, 2.5f, 2.75f, 3}},
    };
    for (const Case& c : cases) {
        value = 0;
        std::vector<int> stepsAt;
        int completedAt = -1;
        int frame = 0;
        Linear(0.5f).SetLoops(3, c.type).OnStepComplete([&] { stepsAt.push_back(frame); }).OnComplete([&] {
            completedAt = frame;
        });
        for (frame = 1; frame <= 12; ++frame) {
            Frames(1);
            EXPECT_NEAR(value, c.values[frame - 1], 1e-5) << "loop kind " << static_cast<int>(c.type) << ", frame " << frame;
        }
        EXPECT_EQ(stepsAt, (std::vector<int>{4, 8, 12})) << static_cast<int>(c.type);
        EXPECT_EQ(completedAt, 12) << static_cast<int>(c.type);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

TEST_F(TweenLoopTest, EndlessLoopsNeverComplete)
{
    int steps = 0, completions = 0;
    Tween t = Linear(0.5f).SetLoops(-1, LoopType::Yoyo).OnStepComplete([&] { ++steps; }).OnComplete([&] {
        ++completions;
    });
    Frames(100);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(steps, 25);
    EXPECT_EQ(t.CompletedLoops(), 25);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenLoopTest, PausingAtTheEndOfAPassRestsExactlyThere)
{
    // 0.3 s passes: the third frame overshoots the end by 0.075 s.
    for (bool pause : {false, true}) {
        value = 0;
        Tween t = Linear(0.3f).SetLoops(-1, LoopType::Restart);
        t.OnStepComplete([&t, pause] {
            if (pause)
                t.Pause();
        });
        Frames(3);
        if (!pause) {
            EXPECT_NEAR(value, 0.25f, 1e-5) << "the rest of the frame goes on into the next pass";
            t.Kill();
            continue;
        }
        EXPECT_NEAR(value, 1, 1e-6) << "at the end of the pass";
        Frames(4);
        EXPECT_NEAR(value, 1, 1e-6) << "resting";
        t.Play();
        Frames(1);
        EXPECT_NEAR(value, 0.125f / 0.3f, 1e-5) << "the next pass from its start";
        t.Kill();
    }
}

TEST_F(TweenLoopTest, PathsRunThroughTheirWaypointsByDurationOrSpeed)
{
    auto& t = SceneObject::Create("Walker").transform();
    // Length 4 at 4 units a second: one second, an even pace over both legs.
    Tween walk = Engine::DOLocalPath(t, {{2, 0, 0}, {2, 2, 0}}, 4, true);
    EXPECT_EQ(walk.Duration(), 1);
    const std::vector<std::pair<int, Vector3>> seen = {{2, {1, 0, 0}}, {2, {2, 0, 0}}, {2, {2, 1, 0}}, {2, {2, 2, 0}}};
    int frame = 0;
    for (const auto& [frames, at] : seen) {
        Frames(frames);
        frame += frames;
        ExpectAt(t, at, frame);
    }
    EXPECT_FALSE(walk.IsActive());

    // By duration, looping back and forth: back at the start after two passes.
    t.localPosition = {0, 0, 0};
    Tween there = Engine::DOLocalPath(t, {{0, 0, 4}}, 0.5f).SetLoops(2, LoopType::Yoyo);
    Frames(4);
    ExpectAt(t, {0, 0, 4}, 4);
    Frames(4);
    ExpectAt(t, {0, 0, 0}, 8);

    // Nowhere to go, or no speed to go with.
    Tween still = Engine::DOLocalPath(t, {{0, 0, 0}}, 3, true);
    EXPECT_EQ(still.Duration(), 0);
    Frames(1);
    EXPECT_FALSE(still.IsActive());
    Tween stuck = Engine::DOLocalPath(t, {{5, 0, 0}}, 0, true);
    Frames(8);
    ExpectAt(t, {0, 0, 0}, 8);
    EXPECT_TRUE(stuck.IsActive());
}
