/*
 * Turns a screen point into an element's local point and tests it against the element's rectangle.
 * The point is first put in the root canvas's space, then carried down through the transforms
 * between canvas and element; the canvas's own transform is left out.
 */
#include "Engine/UI/RectTransformUtility.h"

#include "Engine/UI/Canvas.h"
#include "Engine/UI/Screen.h"

namespace Engine::UI {
namespace {

// The point, given in the ancestor's local space (none: the world), in the transform's own.
Vector3 FromAncestor(const Transform& t, const Transform* ancestor, Vector3 point)
{
    if (&t == ancestor)
        return point;
    // The recursion climbs to the ancestor first, then each return undoes one transform: position,
    // rotation (the conjugate inverts a unit quaternion), scale. A zero scale yields 0 instead of
    // a division by zero.
    if (auto parent = t.parent())
        point = FromAncestor(*parent, ancestor, point);
    const Quaternion& r = t.localRotation;
    Vector3 d = Quaternion{-r.x, -r.y, -r.z, r.w} * (point - t.localPosition);
    const Vector3& s = t.localScale;
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

} // namespace

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              Vector2& localPoint)
{
    Canvas* canvas = FindCanvasAbove(rect.gameObject());
    if (!canvas) {
        Vector3 local = rect.InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
        localPoint = {local.x, local.y};
        return true;
    }
    Canvas& root = canvas->rootCanvas();
    if (root.renderMode == RenderMode::WorldSpace)
        return false;
    float scale = root.scaleFactor();
    // On a 1920 by 1080 screen with scale factor 2, the point (1160, 540) becomes (100, 0).
    Vector3 onCanvas{(screenPoint.x - Screen::width() * 0.5f) / scale, (screenPoint.y - Screen::height() * 0.5f) / scale, 0};
    Vector3 local = FromAncestor(rect, &root.transform(), onCanvas);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint)
{
    Vector2 p;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, p))
        return false;
    Rect r = rect.rect();
    return p.x >= r.xMin() && p.x < r.xMax() && p.y >= r.yMin() && p.y < r.yMax();
}

} // namespace Engine::UI
