#pragma once
// A swipe-direction trigger: reports at most one direction per press, the first time the
// pointer is dragged more than DragMinDis pixels from where it pressed, and swallows the click
// of a press that reported one. The direction is the swipe's quadrant around the up axis, as
// the table in the .cpp gives; note the vertical sign: an upward swipe reports (0, -1) and a
// downward one (0, 1).
#include <functional>

#include "Engine/Input/EventHandlers.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Math/Math.h"
#include "Engine/Scene/Component.h"

class DragDirEventTrigger : public Engine::Component,
                            public Engine::Input::IPointerDownHandler,
                            public Engine::Input::IPointerUpHandler,
                            public Engine::Input::IPointerClickHandler,
                            public Engine::Input::IDragHandler {
private:
    bool isPointerDown = false;
    bool isDragTriggered = false;

public:
    float DragMinDis = 12;
    std::function<void(Engine::Vector2Int)> onDrag;
    std::function<void()> onClick;

private:
    Engine::Vector2 startPostion;

public:
    void OnPointerDown(Engine::Input::PointerEventData& eventData) override;
    void OnPointerUp(Engine::Input::PointerEventData& eventData) override;
    void OnPointerClick(Engine::Input::PointerEventData& eventData) override;
    void OnDrag(Engine::Input::PointerEventData& eventData) override;

    ZARN_JSON_READ_FIELDS(DragDirEventTrigger, DragMinDis)
};
