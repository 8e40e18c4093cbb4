/*
 * Rebuilds the list of layout children from scratch, in child order, for the derived group's later
 * passes to place.
 */
#include "Engine/UI/LayoutGroup.h"

namespace Engine::UI {

void LayoutGroup::CalculateLayoutInputHorizontal()
{
    rectChildren_.clear();
    for (auto&& child : gameObject().children()) {
        if (!child || !child->activeInHierarchy())
            continue;
        auto rt = RectTransform::Find(*child);
        if (!rt)
            continue;
        bool ignored = false;
        // One enabled ignorer that answers true is enough to leave the child out; a disabled one
        // has no say.
        for (auto&& c : child->template GetComponents<Component>())
            if (auto* ignorer = dynamic_cast<const ILayoutIgnorer*>(&*c); ignorer && c->isActiveAndEnabled() && ignorer->ignoreLayout())
                ignored = true;
        if (!ignored)
            rectChildren_.push_back(rt);
    }
}

} // namespace Engine::UI
