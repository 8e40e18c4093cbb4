#include "Zarn_MainLibrary/Library/Utils/MathfUtils.h"

#include <cmath>

namespace Zarn {

float MathfUtils::RaySphereIgnoreY(Engine::Vector3 p3, Engine::Vector3 d3, Engine::Vector3 sc3, float sr)
{
    float mx = sc3.x - p3.x;
    float mz = sc3.z - p3.z;
    float b = d3.x * mx + d3.z * mz;
    float c = mx * mx + mz * mz - sr * sr;
    if (b > 0 && c > 0)
        return 0;
    float disc = b * b - c;
    if (disc < 0)
        return 0;
    return b + std::sqrt(disc);
}

float MathfUtils::TransformDistance(const Engine::Ref<Engine::Transform>& a, const Engine::Ref<Engine::Transform>& b)
{
    if (!a || !b)
        return 0;
    return (a->position() - b->position()).magnitude();
}

} // namespace Zarn
