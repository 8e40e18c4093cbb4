#pragma once
// What an event tells its handlers. Base event data belongs to one event system and can be
// marked used; pointer event data is one pointer's state (a touch, or a mouse button), kept
// by the input module from press to release and handed to every handler of that pointer;
// axis event data is one navigation move.
#include <vector>

#include "Engine/Math/Math.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine::Input {

class EventSystem;
class Raycaster;

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* eventSystem = nullptr);
    virtual ~BaseEventData() = default;

    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }

    EventSystem* eventSystem() const;
    // The event system's selected object; none without one.
    Ref<SceneObject> selectedObject() const;

private:
    Ref<EventSystem> eventSystem_;
    bool used_ = false;
};

// One hit of a raycast: the object hit, who found it and where it sits in the draw order.
struct RaycastResult {
    Ref<SceneObject> gameObject;
    Ref<Raycaster> module;
    float distance = 0;
    // Draw order within its canvas; higher is drawn later, on top.
    int depth = 0;
    int sortingOrder = 0;
    // Its place in the raycast's own list.
    int index = 0;
    Vector2 screenPosition;

    bool isValid() const { return gameObject && module; }
    void Clear() { *this = RaycastResult{}; }
};

enum class InputButton { Left, Right, Middle };

class PointerEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    // Touches use their finger id; the mouse buttons are -1 (left), -2 (right), -3 (middle).
    int pointerId = -1;
    Vector2 position;       // screen pixels
    Vector2 delta;          // movement since the pointer's previous event
    Vector2 pressPosition;  // where the press began
    Vector2 scrollDelta;
    InputButton button = InputButton::Left;
    int clickCount = 0;
    float clickTime = 0;    // unscaled time of the last press
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    bool dragging = false;

    Ref<SceneObject> pointerEnter;      // the object the pointer is over (the deepest one entered)
    Ref<SceneObject> pointerPress;      // the object that took the press
    Ref<SceneObject> rawPointerPress;   // the object under the press, whether it took it or not
    Ref<SceneObject> lastPress;
    Ref<SceneObject> pointerDrag;       // the object that takes the drag
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<SceneObject>> hovered;  // every object the pointer has entered

    // The cameras of the raycasters that found the entered and the pressed object; none for
    // a canvas drawn over the screen.
    Ref<Camera> enterEventCamera() const;
    Ref<Camera> pressEventCamera() const;

    bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0; }
    bool IsScrolling() const { return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0; }
};

enum class MoveDirection { Left, Up, Right, Down, None };

class AxisEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

} // namespace Engine::Input
