#include "Engine/Render/Camera.h"

#include "Engine/Scene/ComponentRegistry.h"

ZARN_REGISTER_COMPONENT(Engine::Camera, "Camera");
