#pragma once
// The event system: the one place that knows which object is selected, asks the raycasters
// what lies under a pointer, and lets its input module turn the frame's input into events.
// The first enabled event system is the current one; it runs in every frame's input phase,
// right after the polled input is brought up to date (before any Update), with the input
// module on its own object.
#include <vector>

#include "Engine/Input/EventData.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine::Input {

class EventSystem : public Component {
public:
    // The first enabled event system; null when there is none.
    static Ref<EventSystem> current();

    // How far (pixels) a pointer moves from its press before a drag begins.
    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;

    Ref<SceneObject> currentSelectedGameObject() const { return selected_; }
    // True while a selection change sends its deselect and select events.
    bool alreadySelecting() const { return selecting_; }
    // Deselects the selected object and selects the new one (none: nothing), each told with
    // the event data. A change asked for while one is being made is refused (logged).
    void SetSelectedGameObject(Ref<SceneObject> selected);
    void SetSelectedGameObject(Ref<SceneObject> selected, BaseEventData& eventData);

    // Every hit under the event's position, from every enabled raycaster, topmost first:
    // higher sorting order first, then greater depth, then nearer; otherwise in the order the
    // raycasters were enabled and reported them.
    void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    // Whether the pointer (a finger id, or -1 for the mouse) is over an object a raycast hits.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The frame's input phase: the current event system's module processes the frame.
    static void ProcessCurrent();

    ZARN_JSON_READ_FIELDS(EventSystem, pixelDragThreshold, sendNavigationEvents)

private:
    Ref<SceneObject> selected_;
    bool selecting_ = false;
};

} // namespace Engine::Input
