#pragma once
// Anything that draws outside the UI toolkit (particle effects, meshes, sprites). Renderers of
// one sorting layer are drawn in the order of their sorting order, lowest first.
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class Renderer : public Component {
public:
    int sortingLayerID = 0;
    int sortingOrder = 0;

    ZARN_JSON_READ_FIELDS(Renderer, sortingLayerID, sortingOrder)
};

} // namespace Engine
