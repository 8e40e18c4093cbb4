#pragma once
// A drag listener that carries a user argument: forwards drags, drops, clicks, downs and ups to
// its callback fields, and swallows a click that comes while a drag is going on (from begin
// drag until end drag or drop). The argument is the owner's: stored by Get, never read here.
#include <any>

#include "Engine/Input/EventData.h"
#include "Engine/Input/EventHandlers.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/SceneObject.h"
#include "Zarn_MainLibrary/Library/UIExtend/EventListener.h"

class DragEventListener : public Engine::Component,
                          public Engine::Input::IBeginDragHandler,
                          public Engine::Input::IDragHandler,
                          public Engine::Input::IEndDragHandler,
                          public Engine::Input::IDropHandler,
                          public Engine::Input::IPointerClickHandler,
                          public Engine::Input::IPointerDownHandler,
                          public Engine::Input::IPointerUpHandler {
public:
    EventListener::PointerDataDelegate onDrag;
    EventListener::PointerDataDelegate onBeginDrag;
    EventListener::PointerDataDelegate onEndDrag;
    EventListener::PointerDataDelegate onDrop;
    EventListener::PointerDataDelegate onClick;
    EventListener::PointerDataDelegate onPointerDown;
    EventListener::PointerDataDelegate onPointerUp;
    std::any arg;

private:
    bool isDrangTriggered = false;

public:
    // The object's drag listener (added when it has none), with arg stored in it.
    static DragEventListener& Get(Engine::SceneObject& go, std::any arg);

    void OnBeginDrag(Engine::Input::PointerEventData& eventData) override;
    void OnDrag(Engine::Input::PointerEventData& eventData) override;
    void OnEndDrag(Engine::Input::PointerEventData& eventData) override;
    void OnDrop(Engine::Input::PointerEventData& eventData) override;
    void OnPointerClick(Engine::Input::PointerEventData& eventData) override;
    void OnPointerDown(Engine::Input::PointerEventData& eventData) override;
    void OnPointerUp(Engine::Input::PointerEventData& eventData) override;
};
