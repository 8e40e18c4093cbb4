/*
 * Finds the 2D collider under each new press and calls the press handlers on its object. Colliders
 * enter a shared list in Awake and stay there while disabled; LiveColliders filters them when
 * presses arrive. ProcessColliderPresses gathers the frame's presses, takes the colliders and
 * sorted cameras once, and lets ColliderAt choose a hit for Press to deliver.
 */
#include "Engine/Input/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Core/ModuleStates.h"
#include "Engine/Input/CameraPoints.h"
#include "Engine/Input/InputState.h"
#include "Engine/Input/Internal/InputFrame.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"

namespace Engine::Input {
namespace {

// Every collider made, in the order they were made; the engine's owner keeps the list, so a
// fresh engine starts with none.
struct MadeColliders {
    std::vector<Ref<Collider2D>> colliders;
};

std::vector<Ref<Collider2D>>& Colliders() { return ModuleStates::I().Get<MadeColliders>().colliders; }

// The live, enabled colliders, in the order they were made.
std::vector<Ref<Collider2D>> LiveColliders()
{
    auto& all = Colliders();
    // Empty references go first, because the loop below dereferences every entry.
    std::erase_if(all, [](const Ref<Collider2D>& c) { return !c; });
    std::vector<Ref<Collider2D>> out;
    for (const auto& c : all)
        if (c->isActiveAndEnabled())
            out.push_back(c);
    return out;
}

// The enabled cameras, highest depth first (among equals, the first made).
std::vector<Ref<Camera>> Cameras()
{
    std::vector<Ref<Camera>> cameras = Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Ref<Camera>& a, const Ref<Camera>& b) { return a->depth > b->depth; });
    return cameras;
}

// The collider under the screen point: the nearest to the camera that sees it.
Ref<Collider2D> ColliderAt(Vector2 screenPoint, const std::vector<Ref<Collider2D>>& colliders,
                           const std::vector<Ref<Camera>>& cameras)
{
    auto nearest = [&](const Camera* camera) {
        Ref<Collider2D> best;
        float bestZ = 0;
        for (const auto& c : colliders) {
            Vector3 at = c->transform().position();
            Vector2 world = screenPoint;
            if (camera) {
                // Layer 5 is visible when bit 5 (value 32) is set in the mask; & 31 keeps the
                // shift within the width of an int.
                if (!(camera->cullingMask & (1 << (c->gameObject().layer & 31))))
                    continue;
                // Measured along world z: a camera at z -10 and a collider at z 0 give 10. Each
                // collider so gets its own world point for the same press.
                float depth = at.z - camera->transform().position().z;
                Vector3 p = ScreenToWorldPoint(*camera, {screenPoint.x, screenPoint.y, depth});
                world = {p.x, p.y};
            }
            // The strict comparison leaves the earlier collider in place when two share the same
            // z.
            if (c->OverlapPoint(world) && (!best || at.z < bestZ)) {
                best = c;
                bestZ = at.z;
            }
        }
        return best;
    };
    if (cameras.empty())
        return nearest(nullptr);
    // The first camera with a hit ends the search, even if a later one sees a collider with a
    // lower z.
    for (const auto& camera : cameras)
        if (auto hit = nearest(camera.get()))
            return hit;
    return {};
}

void Press(const Ref<Collider2D>& collider)
{
    // Handlers are collected before any is called, and each is checked again before its turn,
    // since an earlier handler may have disabled or destroyed it.
    std::vector<Ref<Component>> handlers;
    for (auto& c : collider->gameObject().GetComponents<Component>())
        if (dynamic_cast<IColliderPressHandler*>(c.get()))
            handlers.push_back(c);
    for (const auto& c : handlers)
        if (c && c->isActiveAndEnabled())
            Runtime::Guard([&] { dynamic_cast<IColliderPressHandler*>(c.get())->OnMouseDown(); });
}

} // namespace

void Collider2D::Awake()
{
    Internal::EnsureInputPump();
    Colliders().emplace_back(this);
}

bool PolygonCollider2D::OverlapPoint(Vector2 worldPoint) const
{
    // Fewer than three points enclose no area. This also keeps points.size() - 1 from wrapping on
    // an empty list.
    if (points.size() < 3)
        return false;
    const Transform& t = transform();
    // The point takes the object's own z, so it lies in the object's plane before it is brought
    // into local space. Subtracting the offset once stands in for adding it to every point.
    Vector3 local3 = t.InverseTransformPoint({worldPoint.x, worldPoint.y, t.position().z});
    Vector2 p = Vector2{local3.x, local3.y} - offset;
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is included: four points give
    // the edges 3-0, 0-1, 1-2 and 2-3.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        Vector2 a = points[i], b = points[j];
        // On the edge: collinear with it and within its extent.
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // cross is the distance from the edge's line times the edge's length, so scaling by the
        // length keeps the tolerance near 1e-4 units for edges longer than 1.
        if (std::abs(cross) <= 1e-4f * std::max(1.0f, (b - a).magnitude()) &&
            p.x >= std::min(a.x, b.x) - 1e-4f && p.x <= std::max(a.x, b.x) + 1e-4f &&
            p.y >= std::min(a.y, b.y) - 1e-4f && p.y <= std::max(a.y, b.y) + 1e-4f)
            return true;
        // Counts the edges crossed by a ray towards +x. In a square from 0 to 2, the point (1, 1)
        // crosses only the side at x = 2 and ends inside; (-1, 1) crosses two and ends outside.
        // The first test also rules out horizontal edges, whose height would be a zero divisor.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

namespace Internal {

void ProcessColliderPresses()
{
    // A mouse press and several touches can begin in one frame; each is looked up on its own.
    std::vector<Vector2> presses;
    if (InputState::GetMouseButtonDown(0))
        presses.push_back(InputState::mousePosition());
    for (const Touch& t : InputState::touches())
        if (t.phase == TouchPhase::Began)
            presses.push_back(t.position);
    if (presses.empty())
        return;
    auto colliders = LiveColliders();
    if (colliders.empty())
        return;
    auto cameras = Cameras();
    for (Vector2 p : presses)
        if (auto hit = ColliderAt(p, colliders, cameras))
            Press(hit);
}

} // namespace Internal

ZARN_REGISTER_COMPONENT(PolygonCollider2D, "PolygonCollider2D");

} // namespace Engine::Input
