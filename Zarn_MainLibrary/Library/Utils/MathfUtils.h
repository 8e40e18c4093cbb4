#pragma once
// Small geometry helpers offered to the hot-fix code.
#include "Engine/Math/Math.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Transform.h"

namespace Zarn {

class MathfUtils {
public:
    MathfUtils() = default;

    // On the x and z components only (every y is ignored, d3 is not normalised): with an origin
    // inside the circle and a unit direction, how far the ray runs before it leaves the circle.
    // 0 when the origin is outside and the ray points away, or when it misses.
    static float RaySphereIgnoreY(Engine::Vector3 p3, Engine::Vector3 d3, Engine::Vector3 sc3, float sr);
    // The distance between the world positions; 0 when either transform is missing.
    static float TransformDistance(const Engine::Ref<Engine::Transform>& a, const Engine::Ref<Engine::Transform>& b);
};

} // namespace Zarn
