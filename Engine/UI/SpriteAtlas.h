#pragma once
// A sprite atlas: named sprites packed on shared textures, kept loaded while someone holds it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/UI/Sprite.h"

namespace Engine::UI {

class SpriteAtlas {
public:
    std::string name;
    std::vector<std::shared_ptr<Sprite>> sprites;

    int spriteCount() const { return static_cast<int>(sprites.size()); }
    // The sprite of the name; none when the atlas has none.
    std::shared_ptr<Sprite> GetSprite(std::string_view spriteName) const
    {
        for (const auto& s : sprites)
            if (s && s->name == spriteName)
                return s;
        return nullptr;
    }
};

} // namespace Engine::UI
