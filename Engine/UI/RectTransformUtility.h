#pragma once
// Screen points on UI elements. A screen-space canvas (drawn over the screen, or by a camera)
// covers the whole screen: its local point under a screen point is (point - half the screen)
// divided by its scale factor, with or without its camera, and an element's local point follows
// from its canvas's through the transforms between them. An element outside any canvas has the
// screen as its world. World-space canvases need a camera's projection: no screen point lands
// on them here.
#include "Engine/Math/Math.h"
#include "Engine/UI/RectTransform.h"

namespace Engine::UI {

class RectTransformUtility {
public:
    // The point in the element's local space (the plane z = 0) under the screen point; false
    // when there is none.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, Vector2& localPoint);
    // Whether the screen point lies inside the element's rectangle (left and bottom edges
    // inside, right and top edges outside).
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint);
};

} // namespace Engine::UI
