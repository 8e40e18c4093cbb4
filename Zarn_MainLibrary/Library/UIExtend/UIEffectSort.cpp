/*
 * Copies one sorting order onto the renderers at and below the object. Renderers added later keep
 * their own order until sort runs again.
 */
#include "Zarn_MainLibrary/Library/UIExtend/UIEffectSort.h"

#include "Engine/Json/JsonMapper.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Canvas.h"

void UIEffectSort::sort()
{
    // With no canvas above, Order keeps its present value.
    if (IsAutoOrder)
        if (auto* canvas = Engine::UI::FindCanvasAbove(gameObject()))
            Order = canvas->sortingOrder + 1;
    for (auto&& renderer : gameObject().GetComponentsInChildren<Engine::Renderer>())
        if (renderer)
            renderer->sortingOrder = Order;
}

void UIEffectSort::SetOrder(int order)
{
    // Cleared first, or sort would replace the given order with the canvas's.
    IsAutoOrder = false;
    Order = order;
    sort();
}

ZARN_REGISTER_COMPONENT(UIEffectSort, "UIEffectSort");
