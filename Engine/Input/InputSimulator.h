#pragma once
// Where input comes from: the tests and the player tell the simulator what the fingers, the
// mouse and the keys do, and the next frame's input phase turns it into the polled state
// (InputState) and the pointer events of the event system.
//
// What is given between two frames is applied at the next frame, in the order it was given,
// with one rule: a finger, mouse button or key goes down or up at most once per frame, so a
// change that would be its second in the frame (a tap given all at once) and everything given
// after it wait for the following frame. Moves of one finger within a frame add up; wheel
// movements add up. A finger's delta is its movement since the previous frame.
//
// A call that does not fit the device's state as given so far (moving a finger that is not
// down, pressing a key that is held) throws std::logic_error.
#include "Engine/Input/InputState.h"
#include "Engine/Math/Math.h"

namespace Engine::Input {

class InputSimulator {
public:
    static void TouchDown(int fingerId, Vector2 position);
    static void TouchMove(int fingerId, Vector2 position);
    // The finger leaves the screen where it last was.
    static void TouchUp(int fingerId);
    // The system takes the touch away (phase Canceled); the event system treats it as a lift.
    static void TouchCancel(int fingerId);

    static void MouseMove(Vector2 position);
    static void MouseDown(int button);
    static void MouseUp(int button);
    static void Scroll(Vector2 delta);

    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);

    // Tests: nothing down, nothing queued, no mouse.
    static void ResetForTests();
};

} // namespace Engine::Input
