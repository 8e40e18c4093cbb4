/*
 * Turns presses, drags and releases of up to two fingers into look and pinch reports. The press
 * and release handlers choose `state`, and the drag handlers act on it: one-finger movement is
 * summed in dragPointCount until LateUpdate hands it out, while pinch and wheel steps are reported
 * at once. Slot 0 of pointers and pointerPositions belongs to the first finger down, slot 1 to the
 * second, so the slots must be filled before a drag compares ids.
 */
#include "Zarn_MainLibrary/Library/UIExtend/JoystickLookComponent.h"

#include "Engine/Input/ExecuteEvents.h"
#include "Engine/Input/InputState.h"
#include "Engine/Platform/Application.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Zarn_MainLibrary/Library/UIExtend/Internal/Callbacks.h"
#include "Zarn_MainLibrary/Library/UIExtend/Internal/ClickPassThrough.h"

using Engine::Input::PointerEventData;
using Engine::Vector2;
using UIExtendInternal::Call;

void JoystickLookComponent::OnPointerDown(PointerEventData& eventData)
{
    // The count before this press doubles as its slot. A third pointer is counted but not stored.
    int n = pointerNum;
    if (n <= 1) {
        pointers[n] = eventData.pointerId;
        pointerPositions[n] = eventData.position;
    }
    pointerNum = n + 1;
    if (state != -1)
        state = n + 1;
}

void JoystickLookComponent::OnPointerUp(PointerEventData& eventData)
{
    --pointerNum;
    // A release can arrive after OnDisable or OnEndDrag has already zeroed the count, which then
    // drops to -1 and is put back to 0. This branch is also what lifts the block of state -1.
    if (pointerNum <= 0) {
        pointerNum = 0;
        state = 0;
    } else if (pointerNum == 1 && eventData.pointerId == pointers[1]) {
        // The second finger was lifted: the first goes on as a one-finger drag.
        state = 1;
        isDragOne = true;
        isDragTwo = false;
        Call(onDragState, true);
    } else if (state >= 2) {
        state = -1;
        isDragOne = false;
        isDragTwo = false;
    }
}

void JoystickLookComponent::OnBeginDrag(PointerEventData& eventData)
{
    if (state == 2) {
        isDragTwo = true;
        // A one-finger drag updates lastDragPoint but not slot 0, which still holds the press
        // point; without this the first pinch step would start from an outdated distance.
        if (isDragOne)
            pointerPositions[0] = lastDragPoint;
        fingerDistance = Vector2::Distance(pointerPositions[0], pointerPositions[1]);
        isDragOne = false;
    } else if (state == 1 && eventData.pointerId == pointers[0]) {
        isDragOne = true;
        lastDragPoint = eventData.position;
        Call(onDragState, true);
    }
}

void JoystickLookComponent::OnDrag(PointerEventData& eventData)
{
    if (state == 1 && eventData.pointerId == pointers[0]) {
        dragPointCount = dragPointCount + (eventData.position - lastDragPoint);
        lastDragPoint = eventData.position;
    } else if (state == 2 && isDragTwo) {
        if (eventData.pointerId == pointers[0]) {
            pointerPositions[0] = eventData.position;
            // Kept current during the pinch as well, so that a one-finger drag resumed by
            // OnPointerUp goes on from here without a jump.
            lastDragPoint = eventData.position;
        } else if (eventData.pointerId == pointers[1]) {
            pointerPositions[1] = eventData.position;
        } else {
            return;
        }
        float d = Vector2::Distance(pointerPositions[0], pointerPositions[1]);
        // Fingers closing from 200 to 150 pixels give (200 - 150) / 50 = 1; the new distance then
        // becomes the base for the next step.
        Call(onPinch, (fingerDistance - d) / 50);
        fingerDistance = d;
    }
}

void JoystickLookComponent::LateUpdate()
{
    if (!isDragOne)
        return;
    // Movement of 30 pixels summed over the frame's drag events is reported as 0.3. The sum is
    // cleared afterwards so that no movement is reported twice.
    Call(onDrag, dragPointCount * (1.0f / 100));
    dragPointCount = {};
}

void JoystickLookComponent::OnEndDrag(PointerEventData& eventData)
{
    // Also reported when the first finger's drag had turned into a pinch, as isDragOne is not
    // asked.
    if (eventData.pointerId == pointers[0]) {
        isDragOne = false;
        Call(onDragState, false);
    }
    auto platform = Engine::Application::platform();
    bool mobile = platform == Engine::RuntimePlatform::Android || platform == Engine::RuntimePlatform::IPhonePlayer;
    if (!mobile && pointerNum > 0 && !Engine::Input::InputState::GetMouseButton(0)) {
        // A release the pad did not hear (outside the window): start over once all is up.
        pointerNum = 0;
        // With no pointers counted and the pad blocked, the next press reports nothing and its
        // release sets state back to 0.
        state = -1;
        isDragOne = false;
        isDragTwo = false;
    }
}

void JoystickLookComponent::OnScroll(PointerEventData& eventData) { Call(onPinch, eventData.scrollDelta.y); }

void JoystickLookComponent::OnPointerClick(PointerEventData& eventData)
{
    using UIExtendInternal::ClickPassThrough;
    // OnPointerUp leaves isDragOne set when the last finger lifts, so a click that arrives before
    // OnEndDrag is still known to belong to a drag.
    if (isDragOne || isDragTwo || ClickPassThrough::InProgress())
        return;
    const Engine::SceneObject* own = &gameObject();
    // Must live through the whole loop: listeners beneath ask InProgress while their click
    // handlers run.
    ClickPassThrough::Scope passing;
    for (const auto& hit : ClickPassThrough::HitsUnder(eventData))
        if (hit.gameObject && hit.gameObject.get() != own)
            Engine::Input::ExecuteEvents::Execute(hit.gameObject, eventData, &Engine::Input::IPointerClickHandler::OnPointerClick);
}

void JoystickLookComponent::OnDisable()
{
    isDragOne = false;
    isDragTwo = false;
    state = -1;
    pointerNum = 0;
}

ZARN_REGISTER_COMPONENT(JoystickLookComponent, "JoystickLookComponent");
