/*
 * Derives an element's rectangle and anchored position from its stored local position, anchors,
 * pivot and size delta, asking the parent elements for their sizes. Nothing derived is cached, so
 * a read reflects the sizes above it at that moment. Changes to anchors, pivot and size delta go
 * through Reshape, which notes the anchored positions first and writes them back after.
 */
#include "Engine/UI/RectTransform.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "Engine/Json/MathJson.h"
#include "Engine/Scene/ComponentRegistry.h"

namespace Engine::UI {

Ref<RectTransform> RectTransform::parentRect() const
{
    auto p = parent();
    return p ? dynamic_cast<RectTransform*>(&*p) : nullptr;
}

Vector2 RectTransform::ParentSize() const
{
    Ref<RectTransform> p = parentRect();
    return p ? p->rect().size() : Vector2{};
}

Rect RectTransform::rect() const
{
    // ParentSize calls rect() on the parent, so this climbs until a parent is no element. Anchors
    // 0 to 1 in a parent 400 wide with a size delta of -100 give a width of 300; a pivot of 0.5
    // puts the left edge at -150.
    Vector2 size = Mul(anchorMax_ - anchorMin_, ParentSize()) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const
{
    Ref<RectTransform> p = parentRect();
    if (!p)
        return {};
    // Anchors at 0 in a parent 400 wide with pivot 0.5 give (0 - 0.5) * 400 = -200, the parent's
    // left edge.
    Vector2 reference = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
    return Mul(reference - p->pivot(), p->rect().size());
}

Vector2 RectTransform::anchoredPosition() const
{
    Vector2 reference = AnchorReference();
    return {localPosition.x - reference.x, localPosition.y - reference.y};
}

void RectTransform::setAnchoredPosition(Vector2 value)
{
    Vector2 reference = AnchorReference();
    localPosition.x = reference.x + value.x;
    localPosition.y = reference.y + value.y;
}

void RectTransform::CollectBelow(std::vector<std::pair<RectTransform*, Vector2>>& out) const
{
    for (auto&& child : gameObject().children()) {
        if (!child)
            continue;
        // A plain transform ends the descent: an element under it sees no parent rectangle, so a
        // change up here cannot shift its reference.
        if (auto rt = Find(*child)) {
            out.emplace_back(rt.get(), rt->anchoredPosition());
            rt->CollectBelow(out);
        }
    }
}

template <class F>
void RectTransform::Reshape(F&& change)
{
    // These reads must come before the change: an anchored position is worked out from anchors,
    // pivot and sizes, so a later read would give a shifted value.
    Vector2 own = anchoredPosition();
    std::vector<std::pair<RectTransform*, Vector2>> below;
    CollectBelow(below);
    change();
    setAnchoredPosition(own);
    for (auto& [rt, position] : below)
        rt->setAnchoredPosition(position);
}

void RectTransform::setAnchorMin(Vector2 value)
{
    if (value != anchorMin_)
        Reshape([&] { anchorMin_ = value; });
}

void RectTransform::setAnchorMax(Vector2 value)
{
    if (value != anchorMax_)
        Reshape([&] { anchorMax_ = value; });
}

void RectTransform::setPivot(Vector2 value)
{
    if (value != pivot_)
        Reshape([&] { pivot_ = value; });
}

void RectTransform::setSizeDelta(Vector2 value)
{
    if (value != sizeDelta_)
        Reshape([&] { sizeDelta_ = value; });
}

void RectTransform::setOffsetMin(Vector2 value)
{
    Vector2 offset = value - offsetMin();
    // With pivot 0.5, size delta 100 and position 0, the offsets are -50 and 50. Setting the
    // minimum to -30 gives offset 20, position 10 and size delta 80, so the maximum stays 10 + 40
    // = 50.
    Vector2 position = anchoredPosition() + Mul(offset, Vector2(1, 1) - pivot_);
    setSizeDelta(sizeDelta_ - offset);
    setAnchoredPosition(position);
}

void RectTransform::setOffsetMax(Vector2 value)
{
    Vector2 offset = value - offsetMax();
    Vector2 position = anchoredPosition() + Mul(offset, pivot_);
    setSizeDelta(sizeDelta_ + offset);
    setAnchoredPosition(position);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    Vector2 parentSize = ParentSize();
    Vector2 delta = sizeDelta_;
    // Solves the size relation for the size delta: 300 wide in a parent of 400 with anchors 0 to 1
    // needs -100.
    if (axis == Axis::Horizontal)
        delta.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
    else
        delta.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
    setSizeDelta(delta);
}

namespace {

// Template fields: the transform's own, then the rectangle's, applied in the order that lets
// each read as written (anchors and pivot before positions, offsets last).
void ApplyFields(RectTransform& t, const nlohmann::json& fields)
{
    const std::string where = "RectTransform";
    Json::ReadField(fields, "localPosition", t.localPosition, where);
    Json::ReadField(fields, "localRotation", t.localRotation, where);
    Json::ReadField(fields, "localScale", t.localScale, where);
    auto read = [&](const char* key, auto setter) {
        if (!fields.contains(key))
            return;
        Vector2 v;
        Json::ReadValue(fields[key], v, where + "." + key);
        (t.*setter)(v);
    };
    read("anchorMin", &RectTransform::setAnchorMin);
    read("anchorMax", &RectTransform::setAnchorMax);
    read("pivot", &RectTransform::setPivot);
    read("sizeDelta", &RectTransform::setSizeDelta);
    read("anchoredPosition", &RectTransform::setAnchoredPosition);
    // Each offset keeps the other, so a template that gives both fixes both edges, whatever size
    // delta came before.
    read("offsetMin", &RectTransform::setOffsetMin);
    read("offsetMax", &RectTransform::setOffsetMax);
}

// Initialising this constant does the registering; its value is not read.
[[maybe_unused]] const bool registered = [] {
    ComponentRegistry::Register("RectTransform",
        {[](SceneObject& o) -> Component& { return RectTransform::Of(o); },
         [](Component& c, const nlohmann::json& fields) { ApplyFields(static_cast<RectTransform&>(c), fields); },
         [](SceneObject& o) -> Component* { return o.GetComponent<RectTransform>().get(); }});
    return true;
}();

} // namespace

} // namespace Engine::UI
