#pragma once
// A trigger that tells a long press from a click. After a press has been held longer than
// longPressMinTime it reports onDown ("the press is a hold"), and longer than durationThreshold
// onLongPress; a click of a press that did not become a long press reports onClick, and every
// release and every exit of the pointer reports onUp. Times are game time. With the defaults,
// a press released over the object yields onUp, onClick when it lasted at most 0.15 s;
// onDown, onUp, onClick up to 0.35 s; onDown, onLongPress, onUp (no click) when longer.
//
// The frame step runs while the press is down and no long press has fired at the start of the
// frame: it checks the long press first and then, reading the clock again, the delayed down, so
// one long frame can fire both, onLongPress first.
#include "Engine/Core/Event.h"
#include "Engine/Input/EventHandlers.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"

class LongPressOrClickEventTrigger : public Engine::Component,
                                     public Engine::Input::IPointerDownHandler,
                                     public Engine::Input::IPointerUpHandler,
                                     public Engine::Input::IPointerExitHandler,
                                     public Engine::Input::IPointerClickHandler {
public:
    float durationThreshold = 0.35f;
    float moveDisCancel = 10;
    float longPressMinTime = 0.15f;
    Engine::Event<> onLongPress;
    Engine::Event<> onClick;
    Engine::Event<> onDown;
    Engine::Event<> onUp;

private:
    bool isPointerDown = false;
    bool longPressTriggered = false;
    float timePressStarted = 0;
    bool longDownTriggered = false;

public:
    void Update() override;

    void OnPointerDown(Engine::Input::PointerEventData& eventData) override;
    void OnPointerUp(Engine::Input::PointerEventData& eventData) override;
    void OnPointerExit(Engine::Input::PointerEventData& eventData) override;
    void OnPointerClick(Engine::Input::PointerEventData& eventData) override;

    ZARN_JSON_READ_FIELDS(LongPressOrClickEventTrigger, durationThreshold, moveDisCancel, longPressMinTime)
};
