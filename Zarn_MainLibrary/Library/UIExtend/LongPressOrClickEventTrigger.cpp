/*
 * Runs two timers from one press start: Update fires the delayed down and the long press, and the
 * pointer handlers reset the flags and report releases and clicks.
 */
#include "Zarn_MainLibrary/Library/UIExtend/LongPressOrClickEventTrigger.h"

#include "Engine/Core/Time.h"
#include "Engine/Scene/ComponentRegistry.h"

using Engine::Input::PointerEventData;
using Engine::Time;

void LongPressOrClickEventTrigger::Update()
{
    if (!isPointerDown || longPressTriggered)
        return;
    if (Time::time() - timePressStarted > durationThreshold) {
        longPressTriggered = true;
        onLongPress.Invoke();
    }
    // longDownTriggered keeps onDown to one call per press, since Update goes on checking until
    // the long press fires.
    if (Time::time() - timePressStarted > longPressMinTime && !longDownTriggered) {
        longDownTriggered = true;
        onDown.Invoke();
    }
}

void LongPressOrClickEventTrigger::OnPointerDown(PointerEventData&)
{
    timePressStarted = Time::time();
    isPointerDown = true;
    longPressTriggered = false;
    longDownTriggered = false;
}

void LongPressOrClickEventTrigger::OnPointerUp(PointerEventData& eventData)
{
    if (eventData.delta.magnitude() > moveDisCancel)
        isPointerDown = false;
    onUp.Invoke();
}

void LongPressOrClickEventTrigger::OnPointerExit(PointerEventData&)
{
    isPointerDown = false;
    onUp.Invoke();
}

void LongPressOrClickEventTrigger::OnPointerClick(PointerEventData&)
{
    // A long press has already been reported for this press, so its click is dropped.
    if (longPressTriggered)
        return;
    onClick.Invoke();
    // Stops Update from turning an already clicked press into a long press.
    isPointerDown = false;
}

ZARN_REGISTER_COMPONENT(LongPressOrClickEventTrigger, "LongPressOrClickEventTrigger");
