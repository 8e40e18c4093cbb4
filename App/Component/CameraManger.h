#pragma once
// Keeps the scene's cameras in one stack: whatever camera the current scene makes its main
// camera draws first, with the UI camera and the top camera drawn over it as overlays. The top
// camera (the first camera on this object or its active children) can also follow the main
// camera's pose. Authored into a scene; kept across scene changes once it wakes. Its instance
// and operations are offered to the game code.
#include "Engine/Math/Math.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/Component.h"

class CameraManger : public Engine::Component {
public:
    // The instance, set when it wakes.
    static inline Engine::Ref<CameraManger> I;

    // The main camera as the last per-frame check saw it (none at first).
    const Engine::Ref<Engine::Camera>& MainCamera() const { return mainCamera_; }
    // The world camera of the "UICanvas" canvas.
    const Engine::Ref<Engine::Camera>& UICamera() const { return uiCamera_; }
    const Engine::Ref<Engine::Camera>& TopCamera() const { return topCamera_; }

    // On: the top camera copies the main camera's world position, rotation and orthographic
    // size every frame from the next update on. Off: it stops and goes back at once to the
    // pose it had when this component woke.
    void TopCameraSyncMain(bool isSync);

    void Awake() override;
    void Update() override;

private:
    Engine::Ref<Engine::Camera> mainCamera_;
    Engine::Ref<Engine::Camera> uiCamera_;
    Engine::Ref<Engine::Camera> topCamera_;
    Engine::Ref<Engine::CameraData> _uiCameraData;
    Engine::Ref<Engine::CameraData> _mainCameraData;
    Engine::Vector3 _originTopCameraPostion;
    Engine::Vector3 _originTopCameraEulerAngles;
    float _originTopCameraSize = 0;
    bool _topCameraSyncMain = false;
};
