#pragma once
// Cameras. Nothing is drawn: a camera keeps what the scripts set on it, and the render
// pipeline's order of drawing can be read back (DrawOrder).
//
// The pipeline stacks cameras: a base camera draws first, then, in order, the overlay cameras
// of its camera stack over it. The render type and the stack live in the camera's pipeline
// data (CameraData, a component beside the camera); a camera without it is a base camera with
// an empty stack. An overlay camera draws only as part of some base camera's stack.
#include <vector>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class CameraData;

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5;
    float fieldOfView = 60;
    float depth = 0;
    int cullingMask = -1; // every layer

    // The first enabled camera on an active object tagged "MainCamera", in the order the
    // cameras were made; none when there is none.
    static Ref<Camera> main();
    // Every enabled camera on an active object, in the order they were made.
    static std::vector<Ref<Camera>> allCameras();
    // The cameras in the order the pipeline draws them this frame: the enabled base cameras by
    // depth (the older first among equals), each followed by the overlay cameras of its stack
    // that are enabled, active and still overlays. A camera is drawn once, at its first place.
    static std::vector<Ref<Camera>> DrawOrder();

    // The camera's pipeline data, added when it has none.
    CameraData& GetCameraData();

    void Awake() override;
    void OnDestroy() override;

    ZARN_JSON_READ_FIELDS(Camera, orthographic, orthographicSize, fieldOfView, depth, cullingMask)
};

enum class CameraRenderType { Base, Overlay };

// The per-camera data of the render pipeline.
class CameraData : public Component {
public:
    CameraRenderType renderType = CameraRenderType::Base;
    // On a base camera: the overlay cameras drawn after it, in order.
    std::vector<Ref<Camera>> cameraStack;
};

} // namespace Engine
