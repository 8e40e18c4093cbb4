#pragma once
// Base of the controls the player works: whether it takes input, and the graphic it tints.
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/Graphic.h"

namespace Engine::UI {

class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;

    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
};

} // namespace Engine::UI
