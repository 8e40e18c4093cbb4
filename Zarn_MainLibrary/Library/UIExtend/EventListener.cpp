#include "Zarn_MainLibrary/Library/UIExtend/EventListener.h"

#include "Engine/Input/ExecuteEvents.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Zarn_MainLibrary/Library/UIExtend/ButtonPress.h"
#include "Zarn_MainLibrary/Library/UIExtend/Internal/Callbacks.h"
#include "Zarn_MainLibrary/Library/UIExtend/Internal/ClickPassThrough.h"

using Engine::Input::AxisEventData;
using Engine::Input::BaseEventData;
using Engine::Input::PointerEventData;

using UIExtendInternal::Call;

EventListener& EventListener::Get(Engine::SceneObject& go) { return go.GetOrAddComponent<EventListener>(); }

EventListener& EventListener::Get(Engine::Component& component) { return Get(component.gameObject()); }

void EventListener::OnPointerEnter(PointerEventData& eventData) { Call(onEnter, eventData); }
void EventListener::OnPointerExit(PointerEventData& eventData) { Call(onExit, eventData); }
void EventListener::OnPointerDown(PointerEventData& eventData) { Call(onDown, eventData); }
void EventListener::OnPointerUp(PointerEventData& eventData) { Call(onUp, eventData); }
void EventListener::OnUpdateSelected(BaseEventData& eventData) { Call(onUpdateSelect, eventData); }
void EventListener::OnSelect(BaseEventData& eventData) { Call(onSelect, eventData); }
void EventListener::OnMove(AxisEventData& eventData) { Call(onMove, eventData); }

void EventListener::OnPointerClick(PointerEventData& eventData)
{
    Engine::Ref<EventListener> self(this);
    Call(onClick, eventData);
    if (!self || !IsPierceClickEvent || UIExtendInternal::ClickPassThrough::InProgress())
        return;
    PassClickOn(eventData);
}

void EventListener::PassClickOn(PointerEventData& eventData)
{
    using Engine::Input::ExecuteEvents;
    using Engine::Input::IPointerClickHandler;
    const Engine::SceneObject* own = &gameObject();
    for (const auto& hit : UIExtendInternal::ClickPassThrough::HitsUnder(eventData)) {
        Engine::Ref<Engine::SceneObject> target = hit.gameObject;
        if (!target || target.get() == own)
            continue;
        if (!target->GetComponent<Engine::UI::Button>() && !target->GetComponent<EventListener>()) {
            if (auto parent = target->parent(); parent && parent->GetComponent<ButtonPress>()) {
                target = parent;
            } else {
                auto image = target->GetComponent<Engine::UI::Image>();
                if (!image || !image->raycastTarget)
                    continue;
            }
        }
        UIExtendInternal::ClickPassThrough::Scope passing;
        ExecuteEvents::Execute(target, eventData, &IPointerClickHandler::OnPointerClick);
        return;
    }
}

ZARN_REGISTER_COMPONENT(EventListener, "EventListener");
