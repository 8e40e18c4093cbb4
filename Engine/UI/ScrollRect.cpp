#include "Engine/UI/ScrollRect.h"

#include <nlohmann/json.hpp>

#include "Engine/Json/RefJson.h"
#include "Engine/Scene/ComponentRegistry.h"

namespace Engine::UI {

RectTransform& ScrollRect::View() const { return viewport ? *viewport : RectTransform::Of(gameObject()); }

bool ScrollRect::Span(int axis, float& contentMin, float& viewMin, float& hidden) const
{
    if (!content)
        return false;
    const RectTransform& view = View();
    Rect c = content->rect(), v = view.rect();
    // The content's lower edge in the view's space: its position below the view plus its rect.
    Vector3 offset = content->position() - view.position();
    Vector3 scale = view.lossyScale();
    float local = axis == 0 ? (scale.x != 0 ? offset.x / scale.x : 0) : (scale.y != 0 ? offset.y / scale.y : 0);
    contentMin = local + (axis == 0 ? c.xMin() : c.yMin());
    viewMin = axis == 0 ? v.xMin() : v.yMin();
    hidden = (axis == 0 ? c.width - v.width : c.height - v.height);
    return true;
}

float ScrollRect::Normalized(int axis) const
{
    float contentMin = 0, viewMin = 0, hidden = 0;
    if (!Span(axis, contentMin, viewMin, hidden))
        return 0;
    if (hidden <= 0)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / hidden;
}

void ScrollRect::SetNormalized(int axis, float value)
{
    float contentMin = 0, viewMin = 0, hidden = 0;
    if (!Span(axis, contentMin, viewMin, hidden) || hidden <= 0)
        return;
    float wanted = viewMin - value * hidden;
    float move = wanted - contentMin;
    if (move == 0)
        return;
    Vector2 p = content->anchoredPosition();
    if (axis == 0)
        p.x += move;
    else
        p.y += move;
    content->setAnchoredPosition(p);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::setNormalizedPosition(Vector2 value)
{
    SetNormalized(0, value.x);
    SetNormalized(1, value.y);
}

namespace {

[[maybe_unused]] const bool registered = [] {
    ComponentRegistry::Register<ScrollRect>("ScrollRect", [](ScrollRect& s, const nlohmann::json& f) {
        const std::string where = "ScrollRect";
        Json::ReadField(f, "content", s.content, where);
        Json::ReadField(f, "viewport", s.viewport, where);
        Json::ReadField(f, "horizontal", s.horizontal, where);
        Json::ReadField(f, "vertical", s.vertical, where);
    });
    return true;
}();

} // namespace

} // namespace Engine::UI
