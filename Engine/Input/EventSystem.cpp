/*
 * Tracks the enabled event systems and raycasters, and runs selection, hit ordering and input
 * processing on top of them. OnEnable and OnDisable maintain the two lists; the front event system
 * is the current one. ProcessCurrent hands control to that system's first active input module,
 * while RaycastAll merges the hits of all active raycasters into one order.
 */
#include "Engine/Input/EventSystem.h"

#include <algorithm>

#include "Engine/Core/Log.h"
#include "Engine/Core/ModuleStates.h"
#include "Engine/Input/ExecuteEvents.h"
#include "Engine/Input/InputModule.h"
#include "Engine/Input/Internal/InputFrame.h"
#include "Engine/Input/Raycaster.h"
#include "Engine/Scene/ComponentRegistry.h"

namespace Engine::Input {
namespace {

// The enabled event systems and raycasters, in the order they were enabled; the engine's owner
// keeps the lists, so a fresh engine starts with none.
struct EnabledSystems {
    std::vector<Ref<EventSystem>> systems;
};

struct EnabledRaycasters {
    std::vector<Ref<Raycaster>> raycasters;
};

std::vector<Ref<EventSystem>>& Systems() { return ModuleStates::I().Get<EnabledSystems>().systems; }

std::vector<Ref<Raycaster>>& Raycasters() { return ModuleStates::I().Get<EnabledRaycasters>().raycasters; }

// A hit without a raycaster, such as a cleared one, gives no camera.
Ref<Camera> CameraOf(const RaycastResult& hit) { return hit.module ? hit.module->eventCamera() : Ref<Camera>(); }

} // namespace

BaseEventData::BaseEventData(EventSystem* eventSystem) : eventSystem_(eventSystem) {}

EventSystem* BaseEventData::eventSystem() const { return eventSystem_.get(); }

Ref<SceneObject> BaseEventData::selectedObject() const
{
    return eventSystem_ ? eventSystem_->currentSelectedGameObject() : Ref<SceneObject>();
}

Ref<Camera> PointerEventData::enterEventCamera() const { return CameraOf(pointerCurrentRaycast); }
Ref<Camera> PointerEventData::pressEventCamera() const { return CameraOf(pointerPressRaycast); }

void Raycaster::OnEnable() { Raycasters().emplace_back(this); }

void Raycaster::OnDisable()
{
    // Removes this raycaster and, in the same pass, any references that have gone empty.
    std::erase_if(Raycasters(), [this](const Ref<Raycaster>& r) { return !r || r.get() == this; });
}

// Returns a copy, so a raycaster enabled or disabled while a caller loops over the result does not
// disturb that loop.
std::vector<Ref<Raycaster>> Raycaster::Enabled()
{
    std::erase_if(Raycasters(), [](const Ref<Raycaster>& r) { return !r; });
    return Raycasters();
}

Ref<EventSystem> EventSystem::current()
{
    auto& systems = Systems();
    std::erase_if(systems, [](const Ref<EventSystem>& s) { return !s; });
    // The front is the system enabled earliest. Disabling it passes the role to the next, and
    // enabling it again puts it at the back.
    return systems.empty() ? Ref<EventSystem>() : systems.front();
}

void EventSystem::Awake() { Internal::EnsureInputPump(); }

void EventSystem::OnEnable() { Systems().emplace_back(this); }

void EventSystem::OnDisable()
{
    std::erase_if(Systems(), [this](const Ref<EventSystem>& s) { return !s || s.get() == this; });
}

void EventSystem::SetSelectedGameObject(Ref<SceneObject> selected)
{
    BaseEventData data(this);
    SetSelectedGameObject(selected, data);
}

void EventSystem::SetSelectedGameObject(Ref<SceneObject> selected, BaseEventData& eventData)
{
    // Select and deselect handlers run in the middle of a change. One that tries to select
    // something else is refused with a logged error, and the change under way continues.
    if (selecting_) {
        Log::Error("EventSystem: the selection cannot change while it is changing");
        return;
    }
    // Selecting the same object again sends neither event.
    if (selected_ == selected)
        return;
    selecting_ = true;
    Ref<SceneObject> previous = selected_;
    // The old object is told while selected_ still names it; the new one is stored before it is
    // told, so its handler finds itself selected.
    ExecuteEvents::Execute(previous, eventData, &IDeselectHandler::OnDeselect);
    selected_ = selected;
    ExecuteEvents::Execute(selected_, eventData, &ISelectHandler::OnSelect);
    selecting_ = false;
}

void EventSystem::RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results) const
{
    results.clear();
    // Each raycaster is checked at its turn, because an earlier Raycast call may have disabled or
    // destroyed it.
    for (const Ref<Raycaster>& r : Raycaster::Enabled())
        if (r && r->isActiveAndEnabled())
            r->Raycast(eventData, results);
    // Puts the topmost hit first: sorting order 1 with depth 0 comes before sorting order 0 with
    // depth 9, and distance decides only when both are equal. Full ties keep the order in which
    // the hits were added.
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder > b.sortingOrder;
        if (a.depth != b.depth)
            return a.depth > b.depth;
        return a.distance < b.distance;
    });
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const
{
    // Without an input module beside the event system the answer is false.
    auto module = GetComponent<InputModule>();
    return module && module->IsPointerOverGameObject(pointerId);
}

void EventSystem::ProcessCurrent()
{
    Ref<EventSystem> system = current();
    if (!system || !system->isActiveAndEnabled())
        return;
    for (auto& module : system->gameObject().GetComponents<InputModule>())
        if (module->isActiveAndEnabled()) {
            module->Process(*system);
            // Only one module handles the input, so later active ones are skipped.
            return;
        }
}

ZARN_REGISTER_COMPONENT(EventSystem, "EventSystem");

} // namespace Engine::Input
