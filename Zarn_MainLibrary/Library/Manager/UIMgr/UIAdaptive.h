#pragma once
// Corrects one UI element for the display's cut-outs, by its kind, from the values the element
// had when it woke (so repeated corrections do not add up). Until the UI manager and the
// canvas's adaptation exist it leaves the element as authored; the canvas's measurements
// correct it again later.
#include <cstdint>

#include "Engine/Math/Math.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/RectTransform.h"

namespace Zarn {

enum class EAdaptiveType : int32_t { None = 0, FullBackground = 1, Top = 2, Botton = 3, Left = 4, Right = 5, Center = 6 };

class UIAdaptive : public Engine::Component {
private:
    Engine::Ref<Engine::UI::RectTransform> rectTransform;

public:
    EAdaptiveType AdaptiveType = EAdaptiveType::None;

private:
    Engine::Vector2 anchoredPosition;
    Engine::Vector2 offsetMax;
    Engine::Vector2 offsetMin;

public:
    void Awake() override;
    void Reset();
};

} // namespace Zarn
