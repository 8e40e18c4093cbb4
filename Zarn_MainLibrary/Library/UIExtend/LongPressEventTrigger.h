#pragma once
// A long-press trigger: onLongPress fires once, in the first frame in which the press has been
// held longer than durationThreshold seconds of game time (so never while the time scale is 0).
// A pointer that leaves the object ends the press; a release ends it only when the release's
// movement delta is longer than moveDisCancel pixels, so after a still release the long press
// can still fire. OnPointerClick is not one of the events it handles: only a direct call
// reaches it.
#include "Engine/Core/Event.h"
#include "Engine/Input/EventHandlers.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"

class LongPressEventTrigger : public Engine::Component,
                              public Engine::Input::IPointerDownHandler,
                              public Engine::Input::IPointerUpHandler,
                              public Engine::Input::IPointerExitHandler {
public:
    float durationThreshold = 0.7f;
    float moveDisCancel = 10;
    Engine::Event<> onLongPress;

private:
    bool isPointerDown = false;
    bool longPressTriggered = false;
    float timePressStarted = 0;

public:
    void Update() override;

    void OnPointerDown(Engine::Input::PointerEventData& eventData) override;
    void OnPointerUp(Engine::Input::PointerEventData& eventData) override;
    void OnPointerExit(Engine::Input::PointerEventData& eventData) override;
    // Ends the press unless the long press has fired already.
    void OnPointerClick(Engine::Input::PointerEventData& eventData);

    ZARN_JSON_READ_FIELDS(LongPressEventTrigger, durationThreshold, moveDisCancel)
};
