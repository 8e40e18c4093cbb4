// The tweening module: values along the eases at given times, "from" tweens, callbacks, kills,
// pauses, dead targets and two tweens on one property.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Tween/Tween.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/UITweenShortcuts.h"
#include "UITestSupport.h"

using namespace UITests;
using namespace Engine;

namespace {

class TweenTest : public UITest {
protected:
    UI::Image& NewImage() { return SceneObject::Create("Image").AddComponent<UI::Image>(); }
};

} // namespace

TEST_F(TweenTest, EasesStartAtZeroEndAtOneAndTheBackCurvesOvershoot)
{
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                   Ease::InOutCubic, Ease::InBack, Ease::OutBack, Ease::InOutBack, Ease::Unset}) {
        // Both ends are compared exactly, without a tolerance, so a finished tween lands on its
        // end value and leaves no rounding residue.
        EXPECT_EQ(Evaluate(e, 0), 0) << static_cast<int>(e);
        EXPECT_EQ(Evaluate(e, 1), 1) << static_cast<int>(e);
    }
    // Out-cubic at the half is 1 - 0.5^3 = 0.875, and out-quad is 1 - 0.5^2 = 0.75. The two back
    // curves mirror each other: 1 - 1.0877 = -0.0877.
    EXPECT_NEAR(Evaluate(Ease::OutCubic, 0.5f), 0.875f, 1e-6);
    EXPECT_NEAR(Evaluate(Ease::Unset, 0.5f), 0.75f, 1e-6) << "the default is OutQuad";
    EXPECT_NEAR(Evaluate(Ease::OutBack, 0.5f), 1.0877f, 1e-4);
    EXPECT_NEAR(Evaluate(Ease::InBack, 0.5f), -0.0877f, 1e-4);
    float peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, Evaluate(Ease::OutBack, i / 100.0f));
    EXPECT_NEAR(peak, 1.1f, 0.01f) << "out-back overshoots by about a tenth";
}

TEST_F(TweenTest, ToAndFromTweensStepInScaledTimeFromTheFrameAfterTheyAreMade)
{
    auto& image = NewImage();
    auto& t = image.gameObject().transform();
    std::vector<float> steps;
    int completions = 0;
    // Made between frames: the next frame's time step counts.
    DOScale(t, Vector3{2, 2, 2}, 0.5f).SetEase(Ease::Linear).OnUpdate([&] { steps.push_back(t.localScale.x); })
        .OnComplete([&] { ++completions; });
    // Two frames of 0.125 s are half of the 0.5 s, so the linear scale from 1 to 2 stands at 1.5.
    Frames(2);
    EXPECT_NEAR(t.localScale.x, 1.5f, 1e-5);
    Frames(2);
    EXPECT_NEAR(t.localScale.x, 2, 1e-5);
    Frames(2);
    EXPECT_EQ(completions, 1);
    // 0.5 s is four steps of 0.125 s. The two extra frames above add no update, so the callbacks
    // stop with the tween.
    EXPECT_EQ(steps.size(), 4u);

    // From: the value jumps to the given start at once and goes back to where it was.
    image.setColor({1, 1, 1, 0.8f});
    // The current alpha 0.8 becomes the end value and 0 the start. One frame covers a quarter of
    // the way, 0.8 * 0.25 = 0.2, and three more bring it back to 0.8.
    DOFade(image, 0, 0.5f).From().SetEase(Ease::Linear);
    EXPECT_EQ(image.color().a, 0);
    Frames(1);
    EXPECT_NEAR(image.color().a, 0.2f, 1e-5);
    Frames(3);
    EXPECT_NEAR(image.color().a, 0.8f, 1e-5);

    // Half the time scale, half the progress.
    Time::setTimeScale(0.5f);
    // Each frame now counts 0.0625 s, so two frames cover a quarter of 0.5 s: 0.8 - 0.8 * 0.25 =
    // 0.6.
    DOFade(image, 0, 0.5f).SetEase(Ease::Linear);
    Frames(2);
    EXPECT_NEAR(image.color().a, 0.6f, 1e-5);
}

TEST_F(TweenTest, ATweenMadeDuringAFrameStartsCountingAtTheNextFrame)
{
    auto& image = NewImage();
    struct Starter : Component {
        UI::Image* image = nullptr;
        void Update() override
        {
            if (image) {
                DOFade(*image, 0, 0.25f).SetEase(Ease::Linear);
                // Clearing the pointer limits this to one tween. Otherwise each Update would start
                // another fade that replaces the running one.
                image = nullptr;
            }
        }
    };
    image.gameObject().AddComponent<Starter>().image = &image;
    Frames(1); // the Update that makes the tween
    EXPECT_EQ(image.color().a, 1);
    // This is the first frame that counts: 0.125 s of 0.25 s gives half the fade.
    Frames(1);
    EXPECT_NEAR(image.color().a, 0.5f, 1e-5);
}

TEST_F(TweenTest, ZeroDurationCompletesAtTheFirstStepAndKillsDoNotComplete)
{
    auto& image = NewImage();
    int done = 0;
    // Even without a duration nothing is applied when the tween is made; the value and the
    // completion both wait for the next step.
    DOFade(image, 0.25f, 0).OnComplete([&] { ++done; });
    EXPECT_EQ(image.color().a, 1);
    Frames(1);
    EXPECT_EQ(image.color().a, 0.25f);
    EXPECT_EQ(done, 1);

    auto& t = image.gameObject().transform();
    DOScale(t, 3, 1).OnComplete([&] { ++done; });
    DOFade(image, 1, 1).OnComplete([&] { ++done; });
    Frames(1);
    // The scale's target is the transform, not the image, so this kill leaves it running. It
    // completes in the 20 frames below and raises the count to 2, while the killed fade adds
    // nothing.
    EXPECT_EQ(Tweens::Kill(image), 1) << "kills the tweens of that target only";
    float alpha = image.color().a;
    Frames(20);
    EXPECT_EQ(image.color().a, alpha);
    EXPECT_EQ(t.localScale.x, 3);
    EXPECT_EQ(done, 2);

    auto tween = DOScale(t, 1, 1).OnComplete([&] { ++done; });
    tween.Kill(true);
    EXPECT_EQ(t.localScale.x, 1) << "a completing kill jumps to the end";
    EXPECT_EQ(done, 3);
    EXPECT_FALSE(tween.IsActive());
    tween.Kill(true);
    EXPECT_EQ(done, 3) << "a tween ends once";
}

TEST_F(TweenTest, PauseHoldsTheTweenAndPlayGoesOn)
{
    auto& image = NewImage();
    auto tween = DOFade(image, 0, 0.5f).SetEase(Ease::Linear);
    Frames(1);
    // One frame took alpha to 0.75. The five paused frames don't count towards the duration, so
    // exactly three more finish the fade.
    tween.Pause();
    Frames(5);
    EXPECT_NEAR(image.color().a, 0.75f, 1e-5);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    tween.Play();
    Frames(3);
    EXPECT_NEAR(image.color().a, 0, 1e-5);
}

TEST_F(TweenTest, ADestroyedTargetStopsItsTweensSilently)
{
    auto& image = NewImage();
    int calls = 0;
    // Both callbacks share the counter. The fade needs three frames, so 1 after the first frame is
    // a single update, and any later callback would show.
    DOFade(image, 0, 0.375f).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
    Frames(1);
    EXPECT_EQ(calls, 1);
    SceneObject::DestroyImmediate(&image.gameObject());
    Frames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, ASecondTweenOfOnePropertyReplacesTheFirst)
{
    // Scale in, then scale out before the scale-in ends: the object must end up at zero, not
    // come back when the longer scale-in would have finished.
    auto& image = NewImage();
    auto& t = image.gameObject().transform();
    int firstDone = 0;
    auto first = DOScale(t, Vector3::zero(), 0.5f).From().OnComplete([&] { ++firstDone; });
    Frames(2);
    // The new tween ends the first at once and without its completion callback, then starts from
    // the scale reached so far.
    DOScale(t, Vector3::zero(), 0.25f);
    DOFade(image, 0.5f, 0.25f); // another property of the same object runs alongside
    EXPECT_FALSE(first.IsActive());
    // Ten frames are 1.25 s, past the end of both scale tweens, so a scale-in that was still alive
    // would have brought the object back to 1.
    Frames(10);
    EXPECT_EQ(t.localScale, Vector3::zero());
    EXPECT_EQ(image.color().a, 0.5f);
    EXPECT_EQ(firstDone, 0);
}
