/*
 * Produces an empty mesh and answers hit tests from the polygon collider on the same object.
 */
#include "Zarn_MainLibrary/Library/UIExtend/UIPolygonImage.h"

#include "Engine/Input/CameraPoints.h"
#include "Engine/Scene/ComponentRegistry.h"

void UIPolygonImage::OnPopulateMesh(std::vector<Engine::UI::UIVertex>& vertices) const { vertices.clear(); }

bool UIPolygonImage::IsRaycastLocationValid(Engine::Vector2 screenPoint, const Engine::Camera* eventCamera)
{
    // Looked up at the first hit test and then kept. While none is found, each test searches
    // again, so a collider added later still takes effect.
    if (!areaPolygon)
        areaPolygon = GetComponent<Engine::Input::PolygonCollider2D>();
    if (!areaPolygon)
        return false;
    if (!eventCamera)
        return areaPolygon->OverlapPoint(screenPoint);
    Engine::Vector3 viewport = Engine::Input::ScreenToViewportPoint(*eventCamera, {screenPoint.x, screenPoint.y, 0});
    return areaPolygon->OverlapPoint({viewport.x, viewport.y});
}

ZARN_REGISTER_COMPONENT(UIPolygonImage, "UIPolygonImage");
