#pragma once
// An invisible image whose hit area is the polygon collider on its own object: it draws nothing
// and takes part in raycasts only where the collider lies. Without an event camera the screen
// point is tested as a world point; with one, the point is first turned into the camera's
// viewport coordinates (0 to 1 across the view), which are what the collider is tested
// against. Without a collider on the object the image has no hit area.
#include <vector>

#include "Engine/Input/Collider2D.h"
#include "Engine/Input/Raycaster.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/Image.h"

class UIPolygonImage : public Engine::UI::Image, public Engine::Input::IRaycastFilter {
private:
    Engine::Ref<Engine::Input::PolygonCollider2D> areaPolygon;

public:
    void OnPopulateMesh(std::vector<Engine::UI::UIVertex>& vertices) const override;
    bool IsRaycastLocationValid(Engine::Vector2 screenPoint, const Engine::Camera* eventCamera) override;
};
