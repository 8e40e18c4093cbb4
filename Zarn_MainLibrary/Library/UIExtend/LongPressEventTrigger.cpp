/*
 * Times a press by polling: the pointer handlers only set flags and the start time, and Update
 * compares the clock.
 */
#include "Zarn_MainLibrary/Library/UIExtend/LongPressEventTrigger.h"

#include "Engine/Core/Time.h"
#include "Engine/Scene/ComponentRegistry.h"

using Engine::Input::PointerEventData;
using Engine::Time;

void LongPressEventTrigger::Update()
{
    if (!isPointerDown || longPressTriggered)
        return;
    if (Time::time() - timePressStarted > durationThreshold) {
        // Set before the callback runs, so the press cannot fire again; the next OnPointerDown
        // clears it.
        longPressTriggered = true;
        onLongPress.Invoke();
    }
}

void LongPressEventTrigger::OnPointerDown(PointerEventData&)
{
    timePressStarted = Time::time();
    isPointerDown = true;
    longPressTriggered = false;
}

void LongPressEventTrigger::OnPointerUp(PointerEventData& eventData)
{
    // A delta of (6, 8) has length 10, which does not exceed the default limit, so the press stays
    // alive.
    if (eventData.delta.magnitude() > moveDisCancel)
        isPointerDown = false;
}

void LongPressEventTrigger::OnPointerExit(PointerEventData&) { isPointerDown = false; }

void LongPressEventTrigger::OnPointerClick(PointerEventData&)
{
    if (!longPressTriggered)
        isPointerDown = false;
}

ZARN_REGISTER_COMPONENT(LongPressEventTrigger, "LongPressEventTrigger");
