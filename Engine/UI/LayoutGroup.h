#pragma once
// Base of the layout groups: places the element's layout children (its active children with a
// rect transform that do not ignore layout, in order) within its rectangle less the padding,
// by the child alignment. The base collects the children in the horizontal input pass; the
// derived group computes and places in the others.
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/Layout.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/TextAnchor.h"

namespace Engine::UI {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    RectTransform& rectTransform() const { return RectTransform::Of(gameObject()); }
    const std::vector<Ref<RectTransform>>& rectChildren() const { return rectChildren_; }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override {}
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}

    void Awake() override { RectTransform::Of(gameObject()); }

protected:
    // Valid from the horizontal input pass until the layout changes.
    std::vector<Ref<RectTransform>> rectChildren_;
};

} // namespace Engine::UI
