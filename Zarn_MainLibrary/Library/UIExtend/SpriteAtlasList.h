#pragma once
// Keeps the listed sprite atlases loaded for as long as the screen that holds it.
#include <memory>
#include <vector>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/SpriteAtlas.h"

class SpriteAtlasList : public Engine::Component {
public:
    std::vector<std::shared_ptr<Engine::UI::SpriteAtlas>> AtlasList;

    ZARN_JSON_READ_FIELDS(SpriteAtlasList, AtlasList)
};
