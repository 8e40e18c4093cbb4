#pragma once
// A button: its click listeners run when it is clicked while it is interactable.
#include "Engine/Core/Event.h"
#include "Engine/UI/Selectable.h"

namespace Engine::UI {

class Button : public Selectable {
public:
    Event<> onClick;

    // A click on the button (from the pointer, or a script): nothing while it is not interactable.
    void Press()
    {
        if (IsInteractable())
            onClick.Invoke();
    }
};

} // namespace Engine::UI
