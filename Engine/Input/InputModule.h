#pragma once
// Turns the frame's polled input into events; it works for the event system on its own object.
// The routing, once per frame:
//
//  1. "update-selected" to the selected object.
//  2. The pointers: the touches when there are any (each touch is a pointer whose id is its
//     finger id), otherwise the mouse when there is one (its buttons are the pointers -1 left,
//     -2 right, -3 middle, at one position). Each pointer is raycast at its position; the
//     topmost hit is the object under it.
//     - Press (a touch begins, a button goes down): the press position is kept and the press
//       may click; a selection that is not the select handler above the object under the
//       pointer is cleared; for a touch, "exit"/"enter" bring the entered objects up to date
//       (the mouse's follow after its buttons, below); "down" goes to
//       the first object from the one under the pointer up through its parents that handles
//       it, and that object takes the press (when none does, the first that handles "click"
//       takes it without a "down"); the first that handles "drag" takes the drag and gets
//       "initialize potential drag".
//     - Release (a touch ends or is cancelled, a button goes up): "up" to the object that took
//       the press; then "click" to it when the press may still click and it is also the first
//       click handler above the object now under the pointer; otherwise, when a drag is going
//       on, "drop" to the first drop handler above the object under the pointer; then "end
//       drag" to the dragged object. A touch then leaves the screen: "exit" to every object it
//       had entered. The mouse stays where it is.
//     - While a pointer is down and not released this frame: "exit"/"enter" follow the object
//       under it; when it moved, the drag begins ("begin drag") once it is at least the drag
//       threshold (EventSystem::pixelDragThreshold) from the press position, or at its first
//       move for a pointer that does not use the threshold, and every move of a begun drag is
//       a "drag" (the beginning move too). A drag that begins on another object than the one
//       that took the press sends that one "up", and the press can no longer click.
//     - The mouse, pressed or not, one button after the other (left, right, middle): press,
//       release, then for the left button (whose pointer tracks the entered objects)
//       "exit"/"enter" after the object under it, then the button's drag as above; after the
//       buttons, a wheel movement is a "scroll" to the first scroll handler above the object
//       under the mouse.
//     "Exit"/"enter": the objects the pointer had entered that are not above the new object
//     under it get "exit", deepest first; then the new object and its parents up to the first
//     one already entered get "enter", deepest first.
//  3. Navigation, when the event system sends it: an arrow key that went down this frame is a
//     "move" to the selected object, in the direction of the key.
//
// Event data stays with its pointer: one object per mouse button for the life of the module,
// one per touch from its beginning to its end.
#include <map>
#include <memory>

#include "Engine/Input/EventData.h"
#include "Engine/Input/InputState.h"
#include "Engine/Scene/Component.h"

namespace Engine::Input {

class EventSystem;

class InputModule : public Component {
public:
    static constexpr int MouseLeftId = -1;
    static constexpr int MouseRightId = -2;
    static constexpr int MouseMiddleId = -3;
    // Two presses of one object within this many seconds (real time) count as a double click.
    static constexpr float DoubleClickTime = 0.3f;

    // The pointer's event data while it exists; null otherwise.
    PointerEventData* GetPointerData(int pointerId) const;
    // Whether the pointer is over an object that a raycast hit, in the last processed frame.
    bool IsPointerOverGameObject(int pointerId) const;

    // One frame's routing, for the event system.
    void Process(EventSystem& system);

    // The pointers leave the objects they had entered and are forgotten; the selection is cleared.
    void OnDisable() override;

private:
    PointerEventData& Data(int pointerId, EventSystem& system, bool& created);
    void Raycast(EventSystem& system, PointerEventData& data);

    void ProcessTouch(EventSystem& system, const Touch& touch);
    void ProcessMouse(EventSystem& system);
    void ProcessPress(EventSystem& system, PointerEventData& data, bool touch);
    void ProcessRelease(PointerEventData& data, bool touch);
    void ProcessDrag(EventSystem& system, PointerEventData& data);
    void ProcessNavigation(EventSystem& system);
    // Brings the entered objects up to date with the new object under the pointer.
    static void HandlePointerExitAndEnter(PointerEventData& data, const Ref<SceneObject>& newEnter);

    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
    Vector2 lastMousePosition_;
    bool mouseSeen_ = false;
};

} // namespace Engine::Input
