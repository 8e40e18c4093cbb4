#pragma once
// The globe: when it starts, the camera glides to its start pose; every late frame only the
// child markers whose horizontal direction from the globe's centre lies within 15 degrees of
// the camera's are shown.
#include <vector>

#include "Engine/Math/Math.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/SceneObject.h"

class ContryClick : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> cam;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    // Degrees between the horizontal directions from `centre` to `a` and to `b` (heights
    // ignored); 0 when either has no horizontal length.
    static float HorizontalAngle(Engine::Vector3 centre, Engine::Vector3 a, Engine::Vector3 b);

private:
    Engine::Vector3 earthStartPos{0, 4.04f, -8.67f}; // the camera's, local to its parent
    std::vector<Engine::Ref<Engine::SceneObject>> levelList;
};
