#pragma once
// Keeps one sprite atlas loaded for as long as the screen that holds it.
#include <memory>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/SpriteAtlas.h"

class SpriteAtlasSouce : public Engine::Component {
public:
    std::shared_ptr<Engine::UI::SpriteAtlas> Souce;

    ZARN_JSON_READ_FIELDS(SpriteAtlasSouce, Souce)
};
