#pragma once
// The layout passes. A layout element computes what it needs (children first); a layout
// controller places and sizes (parents first). LayoutRebuilder runs them over a tree in the
// order horizontal input, horizontal placing, vertical input, vertical placing, visiting only
// active objects and enabled components. Canvases rebuild the layout below them at each update.
#include "Engine/UI/RectTransform.h"

namespace Engine::UI {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// An element that its parent's layout group leaves alone.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(RectTransform& root);
};

} // namespace Engine::UI
