#pragma once
// The input scripts poll: the touches on the screen, the mouse and the keys as they stand in the
// current frame. The state changes only in the frame's input phase, from what the input
// simulator was given since the previous frame, so every read within one frame gives the same
// answer. A touch is listed from the frame it begins to the frame it ends (phase Ended or
// Canceled) and is gone the frame after; "down" and "up" of a button or key hold for the one
// frame in which it changed.
#include <vector>

#include "Engine/Math/Math.h"

namespace Engine::Input {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    // Movement since the previous frame; zero in the frame the touch began.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode { None, Backspace, Tab, Return, Escape, Space, UpArrow, DownArrow, RightArrow, LeftArrow };

// Mouse buttons by number: 0 primary, 1 secondary, 2 middle.
inline constexpr int MouseButtonCount = 3;

class InputState {
public:
    static int touchCount();
    // The touches in the order they began.
    static const std::vector<Touch>& touches();
    // Throws std::out_of_range for an index outside 0..touchCount()-1.
    static const Touch& GetTouch(int index);

    // Whether there is a mouse: true once the mouse has been given any input.
    static bool mousePresent();
    static Vector2 mousePosition();
    // The wheel's movement in this frame (y: away from the user is positive).
    static Vector2 mouseScrollDelta();
    // Held / went down this frame / went up this frame; false for any other button number.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
};

} // namespace Engine::Input
