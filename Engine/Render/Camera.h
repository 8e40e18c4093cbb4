#pragma once
// A camera. Nothing is drawn: the camera keeps what the scripts set on it.
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5;
    float fieldOfView = 60;
    float depth = 0;
    int cullingMask = -1; // every layer

    ZARN_JSON_READ_FIELDS(Camera, orthographic, orthographicSize, fieldOfView, depth, cullingMask)
};

} // namespace Engine
