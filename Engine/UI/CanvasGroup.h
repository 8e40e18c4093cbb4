#pragma once
// Fades and gates a whole subtree of the UI at once.
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"

namespace Engine::UI {

class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    void setAlpha(float value) { alpha_ = value < 0 ? 0 : value > 1 ? 1 : value; }
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

private:
    float alpha_ = 1;
};

} // namespace Engine::UI
