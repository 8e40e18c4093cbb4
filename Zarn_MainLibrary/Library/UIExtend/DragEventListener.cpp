#include "Zarn_MainLibrary/Library/UIExtend/DragEventListener.h"

#include "Engine/Scene/ComponentRegistry.h"
#include "Zarn_MainLibrary/Library/UIExtend/Internal/Callbacks.h"

using Engine::Input::PointerEventData;

using UIExtendInternal::Call;

DragEventListener& DragEventListener::Get(Engine::SceneObject& go, std::any arg)
{
    auto& listener = go.GetOrAddComponent<DragEventListener>();
    listener.arg = std::move(arg);
    return listener;
}

void DragEventListener::OnBeginDrag(PointerEventData& eventData)
{
    Call(onBeginDrag, eventData);
    isDrangTriggered = true;
}

void DragEventListener::OnDrag(PointerEventData& eventData) { Call(onDrag, eventData); }

void DragEventListener::OnEndDrag(PointerEventData& eventData)
{
    Call(onEndDrag, eventData);
    isDrangTriggered = false;
}

void DragEventListener::OnDrop(PointerEventData& eventData)
{
    Call(onDrop, eventData);
    isDrangTriggered = false;
}

void DragEventListener::OnPointerClick(PointerEventData& eventData)
{
    if (isDrangTriggered)
        return;
    Call(onClick, eventData);
}

void DragEventListener::OnPointerDown(PointerEventData& eventData) { Call(onPointerDown, eventData); }
void DragEventListener::OnPointerUp(PointerEventData& eventData) { Call(onPointerUp, eventData); }

ZARN_REGISTER_COMPONENT(DragEventListener, "DragEventListener");
