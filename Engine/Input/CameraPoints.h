#pragma once
// Screen points through a camera that covers the whole screen. Viewport points run from 0 to 1
// across the screen; a world point lies the screen point's z in front of the camera, which
// looks along its own forward axis (+z) from its position. Orthographic cameras see
// orthographicSize up and down from their centre, perspective ones fieldOfView degrees from
// top to bottom.
#include "Engine/Math/Math.h"
#include "Engine/Render/Camera.h"

namespace Engine::Input {

Vector3 ScreenToViewportPoint(const Camera& camera, Vector3 screenPoint);
Vector3 ScreenToWorldPoint(const Camera& camera, Vector3 screenPoint);

} // namespace Engine::Input
