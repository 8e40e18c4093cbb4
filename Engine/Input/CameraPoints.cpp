/*
 * Converts screen pixels to viewport fractions, and those to world positions through the camera's
 * projection and transform.
 */
#include "Engine/Input/CameraPoints.h"

#include <cmath>

#include "Engine/Device.h"
#include "Engine/Scene/Transform.h"

namespace Engine::Input {

Vector3 ScreenToViewportPoint(const Camera& camera, Vector3 screenPoint)
{
    float w = static_cast<float>(Device::Profile().screenWidth), h = static_cast<float>(Device::Profile().screenHeight);
    // A screen size of zero gives 0 instead of a division by zero.
    return {w > 0 ? screenPoint.x / w : 0, h > 0 ? screenPoint.y / h : 0, screenPoint.z};
}

Vector3 ScreenToWorldPoint(const Camera& camera, Vector3 screenPoint)
{
    Vector3 v = ScreenToViewportPoint(camera, screenPoint);
    float w = static_cast<float>(Device::Profile().screenWidth), h = static_cast<float>(Device::Profile().screenHeight);
    float aspect = h > 0 ? w / h : 1;
    // Half the visible height at that depth: 60 degrees at z 10 gives 10 * tan(30°), about 5.77.
    // An orthographic view ignores the depth.
    float halfHeight = camera.orthographic
        ? camera.orthographicSize
        : screenPoint.z * std::tan(camera.fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    // Maps 0..1 to -1..1, so 0.5 lands on the camera's axis.
    Vector3 local{(v.x * 2 - 1) * halfHeight * aspect, (v.y * 2 - 1) * halfHeight, screenPoint.z};
    const Transform& t = camera.transform();
    return t.position() + t.rotation() * local;
}

} // namespace Engine::Input
