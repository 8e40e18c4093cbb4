#pragma once
// A button: its click listeners run when it is clicked while it is interactable, by the
// primary pointer (a touch, or the left mouse button) or by a script.
#include "Engine/Core/Event.h"
#include "Engine/Input/EventHandlers.h"
#include "Engine/UI/Selectable.h"

namespace Engine::UI {

class Button : public Selectable, public Input::IPointerClickHandler {
public:
    Event<> onClick;

    // A click on the button: nothing while it is not interactable.
    void Press()
    {
        if (IsInteractable())
            onClick.Invoke();
    }

    void OnPointerClick(Input::PointerEventData& eventData) override
    {
        if (eventData.button == Input::InputButton::Left)
            Press();
    }
};

} // namespace Engine::UI
