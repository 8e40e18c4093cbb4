#pragma once
// 2D colliders: areas in the plane of their object that a point can be tested against, and the
// presses on them. A press is the primary mouse button going down or a touch beginning; in the
// frame's input phase, after the event system, each press is looked for through the cameras,
// highest depth first (a camera sees the colliders of the layers in its culling mask), at the
// world point under the press at each collider's own depth; without any camera the screen
// point is the world point. The collider nearest the camera (the lowest world z;
// among equals the first made) is pressed: its object's components that handle presses hear
// of it.
#include <vector>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Json/MathJson.h"
#include "Engine/Math/Math.h"
#include "Engine/Scene/Component.h"

namespace Engine::Input {

class Collider2D : public Component {
public:
    Vector2 offset;

    // Whether the world point lies inside the collider (its edge counts as inside).
    virtual bool OverlapPoint(Vector2 worldPoint) const = 0;

    void Awake() override;
};

// A closed outline of points in the object's local space, shifted by offset; the inside is
// found with the even-odd rule, so an outline that crosses itself has holes where it overlaps.
class PolygonCollider2D : public Collider2D {
public:
    std::vector<Vector2> points;

    bool OverlapPoint(Vector2 worldPoint) const override;

    ZARN_JSON_READ_FIELDS(PolygonCollider2D, offset, points)
};

// A component beside a collider that wants to hear of presses on it.
class IColliderPressHandler {
public:
    virtual ~IColliderPressHandler() = default;
    virtual void OnMouseDown() = 0;
};

} // namespace Engine::Input
