#include "Engine/Input/InputModule.h"

#include <algorithm>
#include <vector>

#include "Engine/Core/Time.h"
#include "Engine/Input/EventSystem.h"
#include "Engine/Input/ExecuteEvents.h"
#include "Engine/Scene/ComponentRegistry.h"

namespace Engine::Input {
namespace {

bool IsAbove(const SceneObject* ancestor, const SceneObject* object)
{
    for (const SceneObject* o = object; o; o = o->parent().get())
        if (o == ancestor)
            return true;
    return false;
}

constexpr int MouseIds[MouseButtonCount] = {InputModule::MouseLeftId, InputModule::MouseRightId, InputModule::MouseMiddleId};
constexpr InputButton MouseButtons[MouseButtonCount] = {InputButton::Left, InputButton::Right, InputButton::Middle};

} // namespace

PointerEventData* InputModule::GetPointerData(int pointerId) const
{
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

bool InputModule::IsPointerOverGameObject(int pointerId) const
{
    PointerEventData* data = GetPointerData(pointerId);
    return data && data->pointerEnter;
}

PointerEventData& InputModule::Data(int pointerId, EventSystem& system, bool& created)
{
    auto& slot = pointers_[pointerId];
    created = !slot;
    if (created) {
        slot = std::make_unique<PointerEventData>(&system);
        slot->pointerId = pointerId;
    }
    return *slot;
}

void InputModule::Raycast(EventSystem& system, PointerEventData& data)
{
    std::vector<RaycastResult> hits;
    system.RaycastAll(data, hits);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

void InputModule::Process(EventSystem& system)
{
    if (auto selected = system.currentSelectedGameObject()) {
        BaseEventData data(&system);
        ExecuteEvents::Execute(selected, data, &IUpdateSelectedHandler::OnUpdateSelected);
    }
    if (InputState::touchCount() > 0) {
        // A copy: handlers may feed the simulator, which changes only the next frame's state.
        std::vector<Touch> touches = InputState::touches();
        for (const Touch& touch : touches)
            ProcessTouch(system, touch);
    } else if (InputState::mousePresent()) {
        ProcessMouse(system);
    }
    if (system.sendNavigationEvents)
        ProcessNavigation(system);
}

void InputModule::ProcessTouch(EventSystem& system, const Touch& touch)
{
    bool created = false;
    PointerEventData& data = Data(touch.fingerId, system, created);
    data.delta = touch.phase == TouchPhase::Began || created ? Vector2{} : touch.position - data.position;
    data.position = touch.position;
    data.button = InputButton::Left;
    data.scrollDelta = {};
    Raycast(system, data);

    bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    if (touch.phase == TouchPhase::Began)
        ProcessPress(system, data, true);
    if (released) {
        ProcessRelease(data, true);
        pointers_.erase(touch.fingerId);
        return;
    }
    HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject);
    ProcessDrag(system, data);
}

void InputModule::ProcessMouse(EventSystem& system)
{
    Vector2 position = InputState::mousePosition();
    Vector2 delta = mouseSeen_ ? position - lastMousePosition_ : Vector2{};
    lastMousePosition_ = position;
    mouseSeen_ = true;

    bool created = false;
    PointerEventData& left = Data(MouseLeftId, system, created);
    left.position = position;
    left.delta = delta;
    left.scrollDelta = InputState::mouseScrollDelta();
    left.button = InputButton::Left;
    Raycast(system, left);

    for (int b = 0; b < MouseButtonCount; ++b) {
        PointerEventData& data = b == 0 ? left : Data(MouseIds[b], system, created);
        if (b != 0) {
            data.position = position;
            data.delta = delta;
            data.scrollDelta = left.scrollDelta;
            data.button = MouseButtons[b];
            data.pointerCurrentRaycast = left.pointerCurrentRaycast;
        }
        if (InputState::GetMouseButtonDown(b))
            ProcessPress(system, data, false);
        if (InputState::GetMouseButtonUp(b))
            ProcessRelease(data, false);
        if (b == 0)
            HandlePointerExitAndEnter(left, left.pointerCurrentRaycast.gameObject);
        ProcessDrag(system, data);
    }

    if (left.IsScrolling())
        ExecuteEvents::ExecuteHierarchy(left.pointerCurrentRaycast.gameObject, left, &IScrollHandler::OnScroll);
}

void InputModule::ProcessPress(EventSystem& system, PointerEventData& data, bool touch)
{
    Ref<SceneObject> over = data.pointerCurrentRaycast.gameObject;
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;

    // A press elsewhere than on the selected object's select handler clears the selection.
    if (system.currentSelectedGameObject() != ExecuteEvents::GetEventHandler<ISelectHandler>(over))
        system.SetSelectedGameObject(nullptr, data);

    if (touch)
        HandlePointerExitAndEnter(data, over);

    Ref<SceneObject> pressed = ExecuteEvents::ExecuteHierarchy(over, data, &IPointerDownHandler::OnPointerDown);
    if (!pressed)
        pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);

    float now = Time::unscaledTime();
    if (pressed && pressed == data.lastPress && now - data.clickTime < DoubleClickTime)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;

    data.pointerPress = pressed;
    data.rawPointerPress = over;
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (data.pointerDrag)
        ExecuteEvents::Execute(data.pointerDrag, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void InputModule::ProcessRelease(PointerEventData& data, bool touch)
{
    Ref<SceneObject> over = data.pointerCurrentRaycast.gameObject;
    ExecuteEvents::Execute(data.pointerPress, data, &IPointerUpHandler::OnPointerUp);

    Ref<SceneObject> clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    if (data.pointerPress && data.pointerPress == clickHandler && data.eligibleForClick)
        ExecuteEvents::Execute(data.pointerPress, data, &IPointerClickHandler::OnPointerClick);
    else if (data.pointerDrag && data.dragging)
        ExecuteEvents::ExecuteHierarchy(over, data, &IDropHandler::OnDrop);

    data.eligibleForClick = false;
    data.lastPress = data.pointerPress;
    data.pointerPress = {};
    data.rawPointerPress = {};

    if (data.pointerDrag && data.dragging)
        ExecuteEvents::Execute(data.pointerDrag, data, &IEndDragHandler::OnEndDrag);
    data.dragging = false;
    data.pointerDrag = {};

    if (touch)
        HandlePointerExitAndEnter(data, {});
}

void InputModule::ProcessDrag(EventSystem& system, PointerEventData& data)
{
    if (!data.pointerDrag || !data.IsPointerMoving())
        return;
    if (!data.dragging) {
        Vector2 d = data.pressPosition - data.position;
        float threshold = static_cast<float>(system.pixelDragThreshold);
        if (data.useDragThreshold && d.x * d.x + d.y * d.y < threshold * threshold)
            return;
        ExecuteEvents::Execute(data.pointerDrag, data, &IBeginDragHandler::OnBeginDrag);
        data.dragging = true;
    }
    if (data.pointerPress != data.pointerDrag) {
        ExecuteEvents::Execute(data.pointerPress, data, &IPointerUpHandler::OnPointerUp);
        data.eligibleForClick = false;
        data.pointerPress = {};
        data.rawPointerPress = {};
    }
    ExecuteEvents::Execute(data.pointerDrag, data, &IDragHandler::OnDrag);
}

void InputModule::ProcessNavigation(EventSystem& system)
{
    struct Arrow {
        KeyCode key;
        Vector2 vector;
        MoveDirection direction;
    };
    static constexpr Arrow arrows[] = {
        {KeyCode::LeftArrow, {-1, 0}, MoveDirection::Left},
        {KeyCode::UpArrow, {0, 1}, MoveDirection::Up},
        {KeyCode::RightArrow, {1, 0}, MoveDirection::Right},
        {KeyCode::DownArrow, {0, -1}, MoveDirection::Down},
    };
    for (const Arrow& a : arrows) {
        if (!InputState::GetKeyDown(a.key))
            continue;
        AxisEventData data(&system);
        data.moveVector = a.vector;
        data.moveDir = a.direction;
        ExecuteEvents::Execute(system.currentSelectedGameObject(), data, &IMoveHandler::OnMove);
    }
}

void InputModule::HandlePointerExitAndEnter(PointerEventData& data, const Ref<SceneObject>& newEnter)
{
    if (!newEnter || !data.pointerEnter) {
        std::vector<Ref<SceneObject>> left = std::move(data.hovered);
        data.hovered.clear();
        for (auto& o : left)
            ExecuteEvents::Execute(o, data, &IPointerExitHandler::OnPointerExit);
        if (!newEnter) {
            data.pointerEnter = {};
            return;
        }
    }
    if (data.pointerEnter == newEnter)
        return;

    // The deepest object entered both before and now.
    Ref<SceneObject> common;
    for (Ref<SceneObject> o = newEnter; o && !common; o = o->parent())
        if (IsAbove(o.get(), data.pointerEnter.get()))
            common = o;

    for (Ref<SceneObject> o = data.pointerEnter; o && o != common; o = o->parent()) {
        std::erase_if(data.hovered, [&o](const Ref<SceneObject>& h) { return !h || h == o; });
        ExecuteEvents::Execute(o, data, &IPointerExitHandler::OnPointerExit);
    }
    if (!newEnter)
        return; // destroyed by an exit handler
    data.pointerEnter = newEnter;
    for (Ref<SceneObject> o = newEnter; o && o != common; o = o->parent()) {
        data.hovered.push_back(o);
        ExecuteEvents::Execute(o, data, &IPointerEnterHandler::OnPointerEnter);
    }
}

void InputModule::OnDisable()
{
    auto pointers = std::move(pointers_);
    pointers_.clear();
    for (auto& [id, data] : pointers)
        HandlePointerExitAndEnter(*data, {});
    if (auto system = GetComponent<EventSystem>())
        system->SetSelectedGameObject(nullptr);
}

ZARN_REGISTER_COMPONENT(InputModule, "InputModule");

} // namespace Engine::Input
