#pragma once
// A sprite atlas: named sprites packed on shared textures, kept loaded while someone holds it.
// In object templates an atlas field is {"name": "Icons", "sprites": [sprite, ...]} or null.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Json/JsonMapper.h"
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

// Found by the JSON mapper beside the atlas type.
inline void ReadReference(const nlohmann::json& j, std::shared_ptr<SpriteAtlas>& out, const std::string& where)
{
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_object())
        throw Json::JsonError("JSON " + where + ": expected a sprite atlas {name, sprites} or null");
    auto atlas = std::make_shared<SpriteAtlas>();
    Json::ReadField(j, "name", atlas->name, where);
    Json::ReadField(j, "sprites", atlas->sprites, where);
    out = std::move(atlas);
}

} // namespace Engine::UI
