/*
 * Finds the graphics of a canvas that lie under the pointer and appends a hit for each. Raycast
 * walks all graphics below the root canvas, counts the active ones for depth, and keeps those that
 * belong to its own canvas, contain the point and pass the filters and groups above them. The hits
 * are not sorted here, and a world-space root gives none.
 */
#include "Engine/UI/GraphicRaycaster.h"

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransformUtility.h"

namespace Engine::UI {
namespace {

using Input::IRaycastFilter;
using Input::PointerEventData;
using Input::RaycastResult;
using Input::Raycaster;

// The filters and canvas groups on the graphic's object and above it, up to its root canvas.
bool PassesFilters(const Graphic& graphic, const Canvas& root, Vector2 screenPoint, const Camera* camera)
{
    // Turns false once a group ignores its parents; groups met later are skipped, but raycast
    // filters still have their say.
    bool groupsCount = true;
    for (SceneObject* o = &graphic.gameObject(); o; o = o->parent().get()) {
        for (auto& c : o->GetComponents<Component>()) {
            if (!c->isActiveAndEnabled())
                continue;
            if (auto* group = dynamic_cast<CanvasGroup*>(c.get())) {
                if (!groupsCount)
                    continue;
                if (!group->blocksRaycasts)
                    return false;
                // Set after the group's own test, so the group that ignores its parents still
                // counts itself.
                if (group->ignoreParentGroups)
                    groupsCount = false;
            } else if (auto* filter = dynamic_cast<IRaycastFilter*>(c.get())) {
                if (!filter->IsRaycastLocationValid(screenPoint, camera))
                    return false;
            }
        }
        // Checked after the components, so those on the root's own object are included.
        if (o == &root.gameObject())
            break;
    }
    return true;
}

} // namespace

Ref<Camera> GraphicRaycaster::eventCamera() const
{
    auto canvas = GetComponent<Canvas>();
    if (!canvas || canvas->rootCanvas().renderMode != RenderMode::ScreenSpaceCamera)
        return {};
    return canvas->rootCanvas().worldCamera;
}

void GraphicRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results)
{
    auto canvas = GetComponent<Canvas>();
    if (!canvas)
        return;
    Canvas& root = canvas->rootCanvas();
    if (root.renderMode == RenderMode::WorldSpace)
        return;
    Ref<Camera> camera = eventCamera();
    const Vector2 point = eventData.position;
    int depth = 0;
    for (auto& graphic : root.gameObject().GetComponentsInChildren<Graphic>()) {
        if (!graphic || !graphic->isActiveAndEnabled())
            continue;
        // Counted before the target and canvas tests, so depths agree between raycasters under one
        // root. If the second of three graphics is no target, the others still get 1 and 3.
        ++depth;
        if (!graphic->raycastTarget || graphic->canvas() != canvas.get())
            continue;
        if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->rectTransform(), point))
            continue;
        if (!PassesFilters(*graphic, root, point, camera.get()))
            continue;
        RaycastResult hit;
        hit.gameObject = Ref<SceneObject>(&graphic->gameObject());
        hit.module = Ref<Raycaster>(this);
        hit.depth = depth;
        hit.sortingOrder = root.sortingOrder;
        // The list may already hold hits of other raycasters; numbering goes on from there.
        hit.index = static_cast<int>(results.size());
        hit.screenPosition = point;
        results.push_back(hit);
    }
}

ZARN_REGISTER_COMPONENT(GraphicRaycaster, "GraphicRaycaster");

} // namespace Engine::UI
