#pragma once
// A pointer-event listener that forwards each event it handles to the callback field of its
// kind; the game assigns the fields. With IsPierceClickEvent a click also goes on to one object
// underneath: the first hit below the listener's own object that carries a button or a
// listener, whose parent carries a ButtonPress (the click then goes to that parent), or that
// carries an image that is a raycast target. Only that object's click handlers run, not its
// parents'. A click that reached its object by being passed on goes no further, so listeners
// that pass clicks on to each other do not hand one click back and forth.
#include <functional>

#include "Engine/Input/EventData.h"
#include "Engine/Input/EventHandlers.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/SceneObject.h"

class EventListener : public Engine::Component,
                      public Engine::Input::IPointerEnterHandler,
                      public Engine::Input::IPointerExitHandler,
                      public Engine::Input::IPointerDownHandler,
                      public Engine::Input::IPointerUpHandler,
                      public Engine::Input::IPointerClickHandler,
                      public Engine::Input::IUpdateSelectedHandler,
                      public Engine::Input::ISelectHandler,
                      public Engine::Input::IMoveHandler {
public:
    using PointerDataDelegate = std::function<void(Engine::Input::PointerEventData&)>;
    using BaseDataDelegate = std::function<void(Engine::Input::BaseEventData&)>;
    using AxisDataDelegate = std::function<void(Engine::Input::AxisEventData&)>;

    PointerDataDelegate onClick;
    PointerDataDelegate onDown;
    PointerDataDelegate onEnter;
    PointerDataDelegate onExit;
    PointerDataDelegate onUp;
    BaseDataDelegate onSelect;
    BaseDataDelegate onUpdateSelect;
    AxisDataDelegate onMove;
    bool IsPierceClickEvent = false;

    // The object's listener, added when it has none.
    static EventListener& Get(Engine::SceneObject& go);
    static EventListener& Get(Engine::Component& component);

    void OnPointerEnter(Engine::Input::PointerEventData& eventData) override;
    void OnPointerExit(Engine::Input::PointerEventData& eventData) override;
    void OnPointerDown(Engine::Input::PointerEventData& eventData) override;
    void OnPointerUp(Engine::Input::PointerEventData& eventData) override;
    void OnPointerClick(Engine::Input::PointerEventData& eventData) override;
    void OnUpdateSelected(Engine::Input::BaseEventData& eventData) override;
    void OnSelect(Engine::Input::BaseEventData& eventData) override;
    void OnMove(Engine::Input::AxisEventData& eventData) override;

    ZARN_JSON_READ_FIELDS(EventListener, IsPierceClickEvent)

private:
    void PassClickOn(Engine::Input::PointerEventData& eventData);
};
