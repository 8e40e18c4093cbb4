#pragma once
// Something the event system asks which objects lie under a screen point. Every enabled
// raycaster adds its hits; the event system puts them in one order (see EventSystem::RaycastAll).
#include <vector>

#include "Engine/Input/EventData.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"

namespace Engine::Input {

class Raycaster : public Component {
public:
    virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    // The camera the hits are seen through; none for a canvas drawn over the screen.
    virtual Ref<Camera> eventCamera() const { return {}; }

    void OnEnable() override;
    void OnDisable() override;

    // The enabled raycasters, in the order they were enabled.
    static std::vector<Ref<Raycaster>> Enabled();
};

// A component beside a graphic (or above it) that narrows where the graphic can be hit.
class IRaycastFilter {
public:
    virtual ~IRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) = 0;
};

} // namespace Engine::Input
