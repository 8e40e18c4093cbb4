// The simulator and the polled state it feeds: phases, deltas, one down change per frame.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "Engine/Input/InputState.h"
#include "InputTestSupport.h"

using namespace InputTests;
using Engine::Input::InputState;
using Engine::Input::KeyCode;
using Engine::Input::TouchPhase;

namespace {

// Tells the simulator what a device does, runs a frame and reads the polled state back. Told
// events are queued, and a frame takes them in order until it meets a second press or release of
// the same touch, button or key; that one and everything behind it wait for the next frame. Calls
// that contradict what was told before are refused at the call itself, not when the frame runs.
class InputSimulatorTest : public InputTest {};

// One step of a continuing sequence: touches stay down from step to step and deltas are measured
// from the step before, so the steps cannot be reordered or run alone.
struct TouchFrame {
    const char* what;
    std::function<void()> give; // what the simulator is told before the frame
    int count;                  // touches in the frame
    TouchPhase phase;           // of the first one
    Vector2 position, delta;
};

} // namespace

TEST_F(InputSimulatorTest, TouchGoesThroughItsPhasesWithDeltasSinceThePreviousFrame)
{
    // Touch 3 begins at (20, 10), with the early move taken into its first position and no delta.
    // Its next frame ends at (30, 15), which gives (10, 5), and the last move to (31, 15) gives
    // (1, 0).
    const TouchFrame frames[] = {
        {"down and moved before the frame: still beginning", [] {
             InputSimulator::TouchDown(3, {10, 10});
             InputSimulator::TouchMove(3, {20, 10});
         }, 1, TouchPhase::Began, {20, 10}, {0, 0}},
        {"two moves in one frame add up", [] {
             InputSimulator::TouchMove(3, {25, 12});
             InputSimulator::TouchMove(3, {30, 15});
         }, 1, TouchPhase::Moved, {30, 15}, {10, 5}},
        {"nothing told: stationary", [] {}, 1, TouchPhase::Stationary, {30, 15}, {0, 0}},
        {"moved and lifted: ended there, with the movement", [] {
             // The touch went down in an earlier frame, so the lift is the only down change here
             // and shares the frame with the move.
             InputSimulator::TouchMove(3, {31, 15});
             InputSimulator::TouchUp(3);
         }, 1, TouchPhase::Ended, {31, 15}, {1, 0}},
        {"the frame after: gone", [] {}, 0, TouchPhase::Began, {}, {}},
        {"another touch", [] { InputSimulator::TouchDown(4, {1, 2}); }, 1, TouchPhase::Began, {1, 2}, {}},
        {"taken away by the system: cancelled where it was", [] { InputSimulator::TouchCancel(4); }, 1,
         TouchPhase::Canceled, {1, 2}, {}},
    };
    for (const auto& f : frames) {
        f.give();
        Frame();
        // Stops the test on a wrong count, since the checks below need the touch to be there.
        ASSERT_EQ(InputState::touchCount(), f.count) << f.what;
        if (f.count == 0) {
            // Touches are fetched by index, not by finger number, so with none left even index 0
            // is out of range. The row's phase and positions are not looked at.
            EXPECT_THROW(InputState::GetTouch(0), std::out_of_range);
            continue;
        }
        const auto& t = InputState::GetTouch(0);
        EXPECT_EQ(t.phase, f.phase) << f.what;
        EXPECT_EQ(t.position, f.position) << f.what;
        EXPECT_EQ(t.deltaPosition, f.delta) << f.what;
    }
}

TEST_F(InputSimulatorTest, SecondDownChangeInAFrameAndWhatFollowsItWaitForTheNextFrame)
{
    // A whole tap, then a mouse move, told at once.
    InputSimulator::TouchDown(0, {5, 5});
    // The second change of touch 0, so the frame stops in front of it. The mouse move behind it
    // waits too, because events do not overtake each other.
    InputSimulator::TouchUp(0);
    InputSimulator::MouseMove({7, 7});
    Frame();
    ASSERT_EQ(InputState::touchCount(), 1);
    EXPECT_EQ(InputState::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(InputState::mousePosition(), Vector2(0, 0)) << "told after the lift, so it waits with it";
    Frame();
    ASSERT_EQ(InputState::touchCount(), 1);
    EXPECT_EQ(InputState::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(InputState::mousePosition(), Vector2(7, 7));

    // A click told at once: down in one frame, up in the next, each for one frame.
    InputSimulator::MouseDown(0);
    // Held back behind the press, together with both wheel movements told after it; these arrive
    // one frame later as 1 + 2 = 3.
    InputSimulator::MouseUp(0);
    InputSimulator::Scroll({0, 1});
    InputSimulator::Scroll({0, 2});
    Frame();
    EXPECT_TRUE(InputState::GetMouseButtonDown(0));
    EXPECT_TRUE(InputState::GetMouseButton(0));
    EXPECT_FALSE(InputState::GetMouseButtonUp(0));
    EXPECT_EQ(InputState::mouseScrollDelta(), Vector2(0, 0)) << "told after the release, so it waits with it";
    Frame();
    EXPECT_FALSE(InputState::GetMouseButtonDown(0));
    EXPECT_FALSE(InputState::GetMouseButton(0));
    EXPECT_TRUE(InputState::GetMouseButtonUp(0));
    EXPECT_EQ(InputState::mouseScrollDelta(), Vector2(0, 3)) << "wheel movements add up";
    // The release and the wheel movement last one frame, so a frame with nothing new clears both.
    Frame();
    EXPECT_FALSE(InputState::GetMouseButtonUp(0));
    EXPECT_EQ(InputState::mouseScrollDelta(), Vector2(0, 0));

    // Keys follow the same rule: down in the first frame, up in the second.
    InputSimulator::KeyDown(KeyCode::Escape);
    InputSimulator::KeyUp(KeyCode::Escape);
    Frame();
    EXPECT_TRUE(InputState::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(InputState::GetKey(KeyCode::Escape));
    Frame();
    EXPECT_TRUE(InputState::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(InputState::GetKey(KeyCode::Escape));
}

TEST_F(InputSimulatorTest, CallsThatDoNotFitTheDeviceThrowAndChangeNothing)
{
    // No mouse is present until one is used; the MouseDown below changes that once its frame has
    // run.
    EXPECT_FALSE(InputState::mousePresent());
    InputSimulator::TouchDown(1, {0, 0});
    InputSimulator::MouseDown(1);
    InputSimulator::KeyDown(KeyCode::Space);
    // Covers pressing what is already down, moving or lifting what is not, and button numbers 3
    // and -1. No frame has run since the presses above, so the simulator checks against what it
    // was told, not against the polled state.
    const std::function<void()> refused[] = {
        [] { InputSimulator::TouchDown(1, {1, 1}); },
        [] { InputSimulator::TouchMove(2, {1, 1}); },
        [] { InputSimulator::TouchUp(2); },
        [] { InputSimulator::TouchCancel(2); },
        [] { InputSimulator::MouseDown(1); },
        [] { InputSimulator::MouseUp(0); },
        [] { InputSimulator::MouseDown(3); },
        [] { InputSimulator::MouseUp(-1); },
        [] { InputSimulator::KeyDown(KeyCode::Space); },
        [] { InputSimulator::KeyUp(KeyCode::Return); },
    };
    for (const auto& call : refused)
        EXPECT_THROW(call(), std::logic_error);
    Frame();
    EXPECT_EQ(InputState::touchCount(), 1);
    // The refused second TouchDown named (1, 1), so the old position shows that it left no trace.
    EXPECT_EQ(InputState::GetTouch(0).position, Vector2(0, 0));
    EXPECT_TRUE(InputState::GetMouseButton(1));
    EXPECT_FALSE(InputState::GetMouseButton(0));
    // Asking about a button number that does not exist gives false, while pressing it throws.
    EXPECT_FALSE(InputState::GetMouseButton(3));
    EXPECT_TRUE(InputState::mousePresent());
    EXPECT_TRUE(InputState::GetKey(KeyCode::Space));
}
